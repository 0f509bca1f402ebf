#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace lyrio {

// Lets the plain space bar reach one window's playback action without
// taking the key from text fields, dialogs or other key combinations. An
// application-wide event filter: for a key press delivered to a widget of
// `window`, while that window has no modal dialog, its focus is not in a
// text input, the text is exactly one space and no Shift, Ctrl, Alt or Meta
// is held, it calls `activate` with the auto-repeat flag; a true answer
// swallows the key, and so does a focused button, which the space never
// presses. Removed with this object or when the window goes.
// Main thread only.
class TrackSpaceShortcut : public QObject {
    Q_OBJECT

public:
    using Action = std::function<bool(bool isRepeat)>;

    TrackSpaceShortcut(QWidget* window, Action activate, QObject* parent = nullptr);
    ~TrackSpaceShortcut() override;

    // Whether a key press delivered to `receiver` is this window's space.
    [[nodiscard]] bool takes(const QObject* receiver, const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Action m_activate;
};

// Whether keyboard focus sits in a widget that edits text.
[[nodiscard]] bool isTextInput(const QWidget* widget);

} // namespace lyrio
