#pragma once

#include <QLineEdit>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace lyrio {

// A call made once after a delay unless cancelled first. The window uses a
// monotonic timer; tests fire it by hand. Main thread only.
class DelayedCall {
public:
    virtual ~DelayedCall() = default;
    // Replaces any call still waiting.
    virtual void start(int milliseconds, std::function<void()> call) = 0;
    virtual void cancel() = 0;
};

[[nodiscard]] std::unique_ptr<DelayedCall> makeTimerDelay();

// The token all inline name editors of one window share: renewing it ends
// every other editor's pending start.
struct RenameRequest {
    std::function<QUuid()> current;
    std::function<QUuid()> renew; // writes a fresh token and answers it
};

// When a click on a name opens its editor: a single click arms a start one
// second later that happens only if nobody renewed the token meanwhile; a
// double click disarms it. Main thread only.
class RenameStarter {
public:
    static constexpr int delayMilliseconds = 1000;

    RenameStarter(RenameRequest request, std::unique_ptr<DelayedCall> delay);

    void singleClick(std::function<void()> startEditing);
    void doubleClick();
    void cancel() { m_delay->cancel(); }
    void setDelay(std::unique_ptr<DelayedCall> delay) { m_delay = std::move(delay); }

private:
    RenameRequest m_request;
    std::unique_ptr<DelayedCall> m_delay;
};

// The one-line field of an inline rename. It opens with the whole name
// selected, however it gets the focus, so that typing replaces it. Return
// and focus loss commit, Escape cancels; exactly one of the two signals is
// emitted, once.
class NameEditor : public QLineEdit {
    Q_OBJECT

public:
    // How far the field reaches past the name's room on each side, so that
    // its text sits where the name was drawn.
    static constexpr int inset = 4;

    NameEditor(const QString& label, const QString& value, QWidget* parent = nullptr);

Q_SIGNALS:
    void committed(const QString& text);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finish(bool commit);
    bool m_finished = false;
    bool m_focusedBefore = false;
};

// A name that opens an editor in place after a slow second click. A single
// click calls select() at once and opens the editor a second later unless
// another click intervened; a double click calls play() and never edits.
class EditableName : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> select;
        std::function<void()> play;
        std::function<void(const QString&)> save;
    };

    EditableName(QString label, RenameRequest request, Actions actions,
                 std::unique_ptr<DelayedCall> delay = makeTimerDelay(), QWidget* parent = nullptr);
    ~EditableName() override;

    void setValue(const QString& value);
    [[nodiscard]] const QString& value() const { return m_value; }
    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] bool editing() const { return m_editor != nullptr; }
    [[nodiscard]] NameEditor* editor() const { return m_editor; }
    // Opens the editor at once (the accessibility action "Rename <label>").
    void startEditing();
    void setTextColor(const QColor& colour);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void endEditing();

    QString m_label;
    QString m_value;
    Actions m_actions;
    RenameStarter m_starter;
    NameEditor* m_editor = nullptr;
    QColor m_colour;
};

} // namespace lyrio
