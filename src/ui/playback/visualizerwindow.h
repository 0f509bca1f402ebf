#pragma once

#include <QWidget>

#include <functional>

class QScreen;

namespace lyrio {

class AudioVisualizer;
class Player;
class TrackSpaceShortcut;

// The full-screen visualiser: a frameless black window above the others
// covering one screen, showing an AudioVisualizer, taking keyboard focus.
// Escape, the cancel command and closing dismiss it; the space bar pauses
// or resumes the current track. Not deleted when closed: its owner keeps
// it and lets it go from `onDismiss`. Main thread only; the player must
// outlive it.
class VisualizerWindow : public QWidget {
    Q_OBJECT

public:
    VisualizerWindow(QScreen* screen, Player& player);
    ~VisualizerWindow() override;

    // Called once, after the window has closed, however it was dismissed.
    std::function<void()> onDismiss;

    // Fills the screen and takes the keyboard.
    void present();
    // The platform's cancel command: dismisses the window.
    void cancelOperation();

    [[nodiscard]] AudioVisualizer* visualizer() const { return m_visualizer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QScreen* m_screen;
    AudioVisualizer* m_visualizer;
    TrackSpaceShortcut* m_space;
};

} // namespace lyrio
