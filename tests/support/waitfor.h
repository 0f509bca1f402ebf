#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace lyrio::test {

// Runs the event loop until the condition holds or the deadline passes;
// returns whether it held. Never a fixed sleep.
template <typename Condition>
[[nodiscard]] bool waitFor(Condition condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace lyrio::test
