/*
 * A frameless, always-on-top black window covering one screen, whose AudioVisualizer child is
 * resized to fill it on every resize. present() moves the native window to the chosen screen
 * before going full screen. Escape, the Cancel shortcut and close all end in closeEvent, which
 * runs onDismiss once. Space is delegated to TrackSpaceShortcut, which gets a callback over the
 * player.
 */
#include "ui/playback/visualizerwindow.h"

#include "library/player.h"
#include "ui/playback/audiovisualizer.h"
#include "ui/playback/trackspaceshortcut.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

namespace lyrio {

VisualizerWindow::VisualizerWindow(QScreen* screen, Player& player)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_screen(screen)
    , m_visualizer(new AudioVisualizer(player, this))
{
    setWindowTitle(QStringLiteral("Visualiser"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setFocusPolicy(Qt::StrongFocus);
    // The child never takes focus, so keys reach this window's keyPressEvent and its shortcuts.
    m_visualizer->setFocusPolicy(Qt::NoFocus);
    if (screen)
        setGeometry(screen->geometry());

    auto* cancel = new QShortcut(QKeySequence::Cancel, this);
    connect(cancel, &QShortcut::activated, this, &VisualizerWindow::cancelOperation);

    m_space = new TrackSpaceShortcut(
        this,
        [&player](bool isRepeat) {
            // With no current track the callback reports false and toggles nothing.
            if (!player.current())
                return false;
            // A repeat only reports true, so holding space toggles once.
            if (!isRepeat)
                player.toggleCurrentTrack();
            return true;
        },
        this);
}

VisualizerWindow::~VisualizerWindow() = default;

void VisualizerWindow::present()
{
    if (m_screen) {
        // create() makes the native window first, so windowHandle() exists when it is moved to the
        // screen.
        create();
        windowHandle()->setScreen(m_screen);
        setGeometry(m_screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void VisualizerWindow::cancelOperation()
{
    close();
}

void VisualizerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VisualizerWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A close that was ignored leaves the window up, and onDismiss waits.
    if (!event->isAccepted())
        return;
    // Taken out before the call, so a dismissal reached again from inside
    // the callback finds nothing to run.
    const std::function<void()> dismiss = std::exchange(onDismiss, nullptr);
    if (dismiss)
        dismiss();
}

void VisualizerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_visualizer->setGeometry(rect());
}

} // namespace lyrio
