/*
 * Runs a callback once after a widget's first paint. A watcher object, parented to the widget,
 * filters the widget's events. On the first Paint event it removes itself as a filter, queues the
 * callback on the event loop with the widget as context, and schedules its own deletion.
 */
#include "ui/shell/firstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace lyrio {

namespace {

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* widget, std::function<void()> then)
        : QObject(widget)
        , m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // A zero timer defers the call until this paint has been handled; with the widget as
            // context, the call is dropped if the widget is destroyed first.
            QTimer::singleShot(0, watched, std::move(m_then));
            deleteLater();
        }
        // Returns false so the paint itself still reaches the widget.
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void afterFirstPaint(QWidget* widget, std::function<void()> then)
{
    // Parenting the watcher to the widget ties its lifetime to the widget's: if the widget never
    // paints, the watcher is destroyed along with it.
    new FirstPaintWatcher(widget, std::move(then));
}

} // namespace lyrio
