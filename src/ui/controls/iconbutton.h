#pragma once

#include <QAbstractButton>

class QKeyEvent;

namespace lyrio {

// A plain button whose face is one tinted symbol: the transport-button look
// of the window. Its colour is the accent while active, the foreground while
// highlighted, muted otherwise; an active button also sits on a rounded
// accent plate. The label is its accessible name and its tooltip. Colours
// come from the appearance of the button's palette.
// Return or Enter without modifiers: the keys that press a focused button.
[[nodiscard]] bool isActivationKey(const QKeyEvent& event);

class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    // `pointSize` is the symbol's size; the frame is 26 × 27, larger symbols
    // grow it.
    IconButton(const QString& iconName, const QString& label, qreal pointSize, QWidget* parent = nullptr);

    [[nodiscard]] const QString& iconName() const { return m_iconName; }
    void setIconName(const QString& name);
    // Sets the accessible name and the tooltip.
    void setLabel(const QString& label);
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool active() const { return m_active; }
    // Also the checked state of a checkable button (a toggle such as Repeat).
    void setActive(bool active);
    [[nodiscard]] bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_iconName;
    qreal m_pointSize;
    bool m_active = false;
    bool m_highlighted = false;
};

} // namespace lyrio
