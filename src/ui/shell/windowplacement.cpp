/*
 * Saves a top-level window's frame and state to the settings store and restores them. The
 * constructor applies the stored values once, then watches the window through an event filter.
 * Move and resize events save the frame, and state changes save the full-screen and maximised
 * flags. The object is parented to the window, so it goes away with it.
 */
#include "ui/shell/windowplacement.h"

#include "platform/settingsstore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <optional>

namespace lyrio {

namespace {

const QString xKey = QStringLiteral("windowX");
const QString yKey = QStringLiteral("windowY");
const QString widthKey = QStringLiteral("windowWidth");
const QString heightKey = QStringLiteral("windowHeight");
const QString fullScreenKey = QStringLiteral("windowFullScreen");
const QString maximizedKey = QStringLiteral("windowMaximized");

// X11 and Wayland coordinates are 16-bit; anything beyond was not written by us.
constexpr double coordinateLimit = 32767;

// A value counts only if it is present, finite and within [minimum, 32767], and it is then rounded
// to the nearest integer: 12.6 gives 13. Anything else gives nullopt.
std::optional<int> storedInteger(const SettingsStore& settings, const QString& key, double minimum)
{
    const auto value = settings.number(key);
    if (!value || !std::isfinite(*value) || *value < minimum || *value > coordinateLimit)
        return std::nullopt;
    return static_cast<int>(std::lround(*value));
}

// A window is put back where it was only while the middle of its top edge,
// where the title bar is grabbed, lies on a screen present now.
bool reachable(const QPoint& place, const QSize& size)
{
    // The point tested is half the width along and one pixel below the top: place (100, 50) with
    // width 800 tests (500, 51).
    return QGuiApplication::screenAt(place + QPoint(size.width() / 2, 1)) != nullptr;
}

} // namespace

WindowPlacement::WindowPlacement(QWidget& window, SettingsStore& settings)
    : QObject(&window)
    , m_window(window)
    , m_settings(settings)
{
    restore();
    window.installEventFilter(this);
}

void WindowPlacement::restore()
{
    // A size must be at least 1 on each side, and is applied only if both sides are valid.
    const auto width = storedInteger(m_settings, widthKey, 1);
    const auto height = storedInteger(m_settings, heightKey, 1);
    if (width && height)
        m_window.resize(*width, *height);
    const auto x = storedInteger(m_settings, xKey, -coordinateLimit);
    const auto y = storedInteger(m_settings, yKey, -coordinateLimit);
    // The size was applied first, so the reachability test uses the restored width.
    if (x && y && reachable(QPoint(*x, *y), m_window.size()))
        m_window.move(*x, *y);
    // Starting from the current state keeps its other flags. setWindowState is called only if the
    // stored flags change something.
    Qt::WindowStates state = m_window.windowState();
    state.setFlag(Qt::WindowMaximized, m_settings.boolean(maximizedKey).value_or(false));
    state.setFlag(Qt::WindowFullScreen, m_settings.boolean(fullScreenKey).value_or(false));
    if (state != m_window.windowState())
        m_window.setWindowState(state);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            saveFrame();
            break;
        case QEvent::WindowStateChange:
            saveState();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::saveFrame()
{
    // Only a shown window in its normal state has the frame to come back to.
    if (!m_window.isVisible()
        || (m_window.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    m_settings.setNumber(xKey, m_window.x());
    m_settings.setNumber(yKey, m_window.y());
    m_settings.setNumber(widthKey, m_window.width());
    m_settings.setNumber(heightKey, m_window.height());
}

void WindowPlacement::saveState()
{
    // The flags are saved on every state change, including leaving full screen or maximised, which
    // stores false.
    const Qt::WindowStates state = m_window.windowState();
    m_settings.setBoolean(fullScreenKey, state.testFlag(Qt::WindowFullScreen));
    m_settings.setBoolean(maximizedKey, state.testFlag(Qt::WindowMaximized));
}

} // namespace lyrio
