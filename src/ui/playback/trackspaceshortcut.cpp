/*
 * Watches every key press in the application through one filter. It asks takes() whether the press
 * is the window's plain space, and if so runs the action. The filter is installed on construction
 * and removed on destruction.
 */
#include "ui/playback/trackspaceshortcut.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lyrio {

TrackSpaceShortcut::TrackSpaceShortcut(QWidget* window, Action activate, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_activate(std::move(activate))
{
    // An application filter sees the key before the receiving widget does, including a focused
    // button.
    qApp->installEventFilter(this);
}

TrackSpaceShortcut::~TrackSpaceShortcut()
{
    qApp->removeEventFilter(this);
}

// Read-only editors do not count, so the space still plays from a read-only text view. Any spin
// box counts.
bool isTextInput(const QWidget* widget)
{
    if (!widget)
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool TrackSpaceShortcut::takes(const QObject* receiver, const QKeyEvent& event) const
{
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (!m_window || !m_activate || !widget || widget->window() != m_window)
        return false;
    // A key propagates from the focus widget up to the window; decide once,
    // at the widget the key was delivered to first.
    const QWidget* focus = QApplication::focusWidget();
    // With no focus widget, the key goes to the window itself, so only then is the window the
    // first receiver.
    if (widget != (focus ? focus : m_window.data()))
        return false;
    if (QApplication::activeModalWidget())
        return false;
    if (isTextInput(focus))
        return false;
    // Other modifiers, such as the keypad flag, are masked off. Only Shift, Ctrl, Alt and Meta
    // stop the space.
    const Qt::KeyboardModifiers held = event.modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return event.text() == QStringLiteral(" ") && held == Qt::NoModifier;
}

bool TrackSpaceShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!takes(watched, key))
        return false;
    // The space bar plays and pauses everywhere in the window: it never
    // presses a focused button, whose key is Return.
    if (!m_activate(key.isAutoRepeat()) && !qobject_cast<const QAbstractButton*>(QApplication::focusWidget()))
        return false;
    // The key is swallowed when the action took it or a button has focus, so the button never sees
    // the space.
    event->accept();
    return true;
}

} // namespace lyrio
