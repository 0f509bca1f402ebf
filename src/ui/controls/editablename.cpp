/*
 * Implements rename on a slow second click. RenameStarter arms a delayed start guarded by a
 * window-wide token. NameEditor is the line edit that reports commit or cancel once. EditableName
 * draws the name, routes its clicks through the starter and hosts the editor while one exists. A
 * press calls select, renews the token and arms the delay; when it fires, the editor opens only if
 * the token is unchanged. So any later renew, from this name's double click or from another name,
 * drops it.
 */
#include "ui/controls/editablename.h"

#include "ui/controls/editablenameaccessible.h"
#include "ui/controls/palette.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace lyrio {

namespace {

// Wraps a single-shot timer around one pending call. The call is cleared before it runs, so a call
// that starts a new delay keeps that new one, and a timeout after cancel finds nothing.
class TimerDelay : public DelayedCall {
public:
    TimerDelay()
    {
        m_timer.setSingleShot(true);
        // Precise timers run on the monotonic clock and fire on time.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto call = std::exchange(m_call, {}))
                call();
        });
    }
    void start(int milliseconds, std::function<void()> call) override
    {
        m_call = std::move(call);
        m_timer.start(milliseconds);
    }
    void cancel() override
    {
        m_timer.stop();
        m_call = {};
    }

private:
    QTimer m_timer;
    std::function<void()> m_call;
};

} // namespace

std::unique_ptr<DelayedCall> makeTimerDelay()
{
    return std::make_unique<TimerDelay>();
}

RenameStarter::RenameStarter(RenameRequest request, std::unique_ptr<DelayedCall> delay)
    : m_request(std::move(request))
    , m_delay(std::move(delay))
{
}

// Cancelling first replaces any start this name already armed. The callback compares the token
// current at firing time with the one renewed here.
void RenameStarter::singleClick(std::function<void()> startEditing)
{
    m_delay->cancel();
    const QUuid token = m_request.renew();
    m_delay->start(delayMilliseconds, [this, token, start = std::move(startEditing)] {
        if (m_request.current() == token)
            start();
    });
}

// Renewing also fails the token check of any start armed elsewhere in the window.
void RenameStarter::doubleClick()
{
    m_delay->cancel();
    m_request.renew();
}

// The transparent base leaves only paintEvent's rounded fill showing. selectAll means typing
// replaces the name.
NameEditor::NameEditor(const QString& label, const QString& value, QWidget* parent)
    : QLineEdit(value, parent)
{
    setPlaceholderText(label);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    selectAll();
}

void NameEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        finish(false);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NameEditor::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click that gave the focus would leave a caret where it landed.
    if (!std::exchange(m_focusedBefore, true))
        selectAll();
}

void NameEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu of the field itself takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason)
        finish(true);
}

void NameEditor::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = WindowPalette::of(appearanceOf(palette())).foreground;
        fill.setAlphaF(0.10f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }
    QLineEdit::paintEvent(event);
}

// m_finished makes the first outcome final. After Return commits, the focus loss as the editor is
// hidden emits nothing more.
void NameEditor::finish(bool commit)
{
    if (std::exchange(m_finished, true))
        return;
    if (commit)
        Q_EMIT committed(text());
    else
        Q_EMIT cancelled();
}

EditableName::EditableName(QString label, RenameRequest request, Actions actions,
                           std::unique_ptr<DelayedCall> delay, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_actions(std::move(actions))
    , m_starter(std::move(request), std::move(delay))
{
    installEditableNameAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Cancels the delay so a pending start never calls startEditing on a destroyed widget.
EditableName::~EditableName()
{
    m_starter.cancel();
}

// sizeHint depends on the value, so geometry is updated too. Screen readers are told of the new
// name only while accessibility is active.
void EditableName::setValue(const QString& value)
{
    m_value = value;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    updateGeometry();
    update();
}

void EditableName::setTextColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

// An empty value measures the label instead, plus 12 points of width and 6 of height.
QSize EditableName::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_value.isEmpty() ? m_label : m_value) + 12, metrics.height() + 6};
}

QSize EditableName::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).height() + 6};
}

// One editor at a time, covering the whole widget. Left alignment overrides the centring
// NameEditor sets.
void EditableName::startEditing()
{
    if (m_editor)
        return;
    m_editor = new NameEditor(m_label, m_value, this);
    m_editor->setFont(font());
    m_editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editor->setGeometry(rect());
    // endEditing runs before save, so save already sees editing() as false; deleteLater lets the
    // emitting editor finish first.
    connect(m_editor, &NameEditor::committed, this, [this](const QString& text) {
        endEditing();
        if (m_actions.save)
            m_actions.save(text);
    });
    connect(m_editor, &NameEditor::cancelled, this, &EditableName::endEditing);
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    update();
}

void EditableName::endEditing()
{
    if (!m_editor)
        return;
    m_editor->hide();
    m_editor->deleteLater();
    m_editor = nullptr;
    update();
}

void EditableName::paintEvent(QPaintEvent*)
{
    if (m_editor)
        return;
    QPainter painter(this);
    painter.setPen(m_colour.isValid() ? m_colour : WindowPalette::of(appearanceOf(palette())).foreground);
    const QString text = fontMetrics().elidedText(m_value, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// Presses other than left, or while editing, go to QWidget. select runs at once; editing waits on
// the starter.
void EditableName::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_editor) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_actions.select)
        m_actions.select();
    m_starter.singleClick([this] { startEditing(); });
}

// The first click of a double click has already armed a start, so doubleClick disarms it before
// play runs.
void EditableName::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_editor)
        return;
    m_starter.doubleClick();
    if (m_actions.play)
        m_actions.play();
}

void EditableName::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_editor)
        m_editor->setGeometry(rect());
}

} // namespace lyrio
