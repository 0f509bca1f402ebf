#pragma once

#include <QObject>

class QWidget;

namespace lyrio {

class SettingsStore;

// Remembers a top-level window's size, place and full-screen or maximised
// state in the settings store ("windowX", "windowY", "windowWidth",
// "windowHeight", "windowFullScreen", "windowMaximized") as they change, and
// gives them back to the window of the next run. The size and place are
// those of the normal state, so leaving full screen returns to them. Main
// thread only; the store must outlive the window.
class WindowPlacement final : public QObject {
    Q_OBJECT

public:
    // Applies what the store holds to `window`, which must not be shown yet;
    // a missing or malformed value leaves the window's own.
    WindowPlacement(QWidget& window, SettingsStore& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    void saveFrame();
    void saveState();

    QWidget& m_window;
    SettingsStore& m_settings;
};

} // namespace lyrio
