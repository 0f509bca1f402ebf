#pragma once

#include "platform/monotonicclock.h"

#include <QCoro/QCoroTimer>
#include <QList>

namespace lyrio::test {

// A clock that moves only when asked. By default a sleep moves it to the
// sleep's end at once; in manual mode sleeps wait (on the event loop) until
// the test has advanced the clock far enough, or are cancelled.
class FakeClock final : public MonotonicClock {
public:
    Instant now() const override { return m_now; }

    QCoro::Task<bool> sleepUntil(Instant when, CancellationToken cancel) override
    {
        m_sleepTargets.append(when);
        if (!m_manual)
            m_now = std::max(m_now, when);
        while (m_now < when) {
            if (cancel.isCancelled())
                co_return false;
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        co_return !cancel.isCancelled();
    }

    void setManual(bool manual) { m_manual = manual; }
    void advance(std::chrono::milliseconds step) { m_now += step; }
    // Every instant a sleep was asked to last until, in call order.
    [[nodiscard]] const QList<Instant>& sleepTargets() const { return m_sleepTargets; }

private:
    Instant m_now { std::chrono::seconds(1000) };
    QList<Instant> m_sleepTargets;
    bool m_manual = false;
};

} // namespace lyrio::test
