/*
 * Derives a full-screen flag from a window's events. Entering full screen is taken from the state
 * change at once. Leaving waits for whichever comes first: the first resize after the state
 * change, or a 400 ms timer. m_leaving marks such a pending exit, and set() emits only when the
 * flag really changes.
 */
#include "ui/shell/fullscreenobserver.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace lyrio {

namespace {

// Without a window manager no resize follows a state change.
constexpr int leavingGraceMs = 400;

} // namespace

FullScreenObserver::FullScreenObserver(QWidget* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_fullScreen(window->isFullScreen())
{
    window->installEventFilter(this);
}

bool FullScreenObserver::eventFilter(QObject* watched, QEvent* event)
{
    // Only the observed window's events count.
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::WindowStateChange) {
        if (m_window->isFullScreen()) {
            // Entering again cancels a pending exit, so a timer still running from it cannot clear
            // the flag.
            m_leaving = false;
            set(true);
        } else if (m_fullScreen) {
            m_leaving = true;
            QTimer::singleShot(leavingGraceMs, this, [this] {
                // The timer rechecks every condition, because by now a resize may have finished
                // the exit, the window may have gone full screen again, or the window may have
                // been destroyed.
                if (m_leaving && m_window && !m_window->isFullScreen()) {
                    m_leaving = false;
                    set(false);
                }
            });
        }
    } else if (event->type() == QEvent::Resize && m_leaving && !m_window->isFullScreen()) {
        m_leaving = false;
        set(false);
    }
    // The observer never consumes an event.
    return false;
}

void FullScreenObserver::set(bool fullScreen)
{
    if (m_fullScreen == fullScreen)
        return;
    m_fullScreen = fullScreen;
    Q_EMIT fullScreenChanged(fullScreen);
}

} // namespace lyrio
