#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace lyrio {

// Follows a top-level window's full-screen state for a flag: true as soon as
// entering starts (the state change arrives before the window manager has
// resized the window), false only once leaving has finished (the first
// resize after the state left full screen, or a short grace period where no
// window manager resizes anything).
class FullScreenObserver : public QObject {
    Q_OBJECT

public:
    FullScreenObserver(QWidget* window, QObject* parent = nullptr);

    [[nodiscard]] bool fullScreen() const { return m_fullScreen; }

Q_SIGNALS:
    void fullScreenChanged(bool fullScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(bool fullScreen);

    QPointer<QWidget> m_window;
    bool m_fullScreen = false;
    bool m_leaving = false;
};

} // namespace lyrio
