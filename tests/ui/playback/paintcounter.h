#pragma once

#include <QEvent>
#include <QObject>

namespace lyrio::test {

// Counts the paint events of the widgets it filters into `count`.
struct PaintCounter : QObject {
    explicit PaintCounter(int& count)
        : paints(count)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int& paints;
};

} // namespace lyrio::test
