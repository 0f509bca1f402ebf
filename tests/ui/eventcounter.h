#pragma once

#include <QEvent>
#include <QObject>

namespace lyrio::test {

// Counts the events of one type that the objects it filters receive.
struct EventCounter : QObject {
    EventCounter(QEvent::Type counted, int& count)
        : type(counted)
        , events(count)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type)
            ++events;
        return false;
    }
    const QEvent::Type type;
    int& events;
};

} // namespace lyrio::test
