/*
 * Exposes buttons that a widget paints itself to Qt accessibility. The factory wraps any QWidget
 * that implements PaintedButtons in a grouping interface. That interface creates one child per
 * index on demand, registers each with QAccessible and deletes them all when it is destroyed. Each
 * child holds a guarded widget pointer and an index, and asks the widget for its PaintedButton
 * list on every query. So it reflects the current names, rects and states, and becomes invalid
 * once the widget is gone or the index falls out of range.
 */
#include "ui/controls/paintedbuttons.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

namespace lyrio {

namespace {

PaintedButtons* buttonsOf(QWidget* widget)
{
    // dynamic_cast because PaintedButtons is not a QObject, so qobject_cast cannot reach it; gives
    // null for a widget that does not implement it.
    return dynamic_cast<PaintedButtons*>(widget);
}

// One painted button, by its index; invalid once its widget goes or has
// fewer buttons.
class PaintedButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedButtonAccessible(QWidget* widget, qsizetype index)
        : m_widget(widget)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_widget && button().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_widget); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text type) const override
    {
        const auto shown = button();
        if (!shown)
            return {};
        switch (type) {
        case QAccessible::Name:
            return shown->name;
        case QAccessible::Description:
            return shown->description;
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        const auto shown = button();
        // The button rect is in widget coordinates; accessibility wants screen coordinates, so its
        // top-left is mapped to global.
        return shown ? QRect(m_widget->mapToGlobal(shown->rect.topLeft()), shown->rect.size()) : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const auto shown = button();
        if (!shown)
            return state;
        state.disabled = !shown->enabled;
        state.checkable = shown->checked.has_value();
        state.checked = shown->checked.value_or(false);
        state.invisible = !m_widget->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const auto shown = button();
        // A disabled or vanished button lists no actions, and doAction below ignores a press for
        // it.
        return shown && shown->enabled ? QStringList{pressAction()} : QStringList();
    }

    void doAction(const QString& action) override
    {
        const auto shown = button();
        if (action == pressAction() && shown && shown->enabled)
            buttonsOf(m_widget)->pressPaintedButton(m_index);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] std::optional<PaintedButton> button() const
    {
        PaintedButtons* buttons = m_widget ? buttonsOf(m_widget) : nullptr;
        if (!buttons)
            return std::nullopt;
        const QList<PaintedButton> all = buttons->paintedButtons();
        // The whole list is copied on each call; the index check makes a shrunken list give
        // nullopt rather than read out of range.
        return m_index < all.size() ? std::optional(all.at(m_index)) : std::nullopt;
    }

    QPointer<QWidget> m_widget;
    qsizetype m_index;
};

// The widget itself: a group whose children are its painted buttons.
class PaintedButtonsAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonsAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Grouping)
    {
    }

    ~PaintedButtonsAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Read fresh on every call, so the count follows the widget's current list; child ids cached
    // beyond it stay registered and report themselves invalid.
    int childCount() const override { return int(buttonsOf(widget())->paintedButtons().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Children are created in order up to the requested index, so m_children.at(i) always
        // holds the interface for button i.
        while (m_children.size() <= index) {
            auto* button = new PaintedButtonAccessible(widget(), m_children.size());
            m_children.append(QAccessible::registerAccessibleInterface(button));
        }
        return QAccessible::accessibleInterface(m_children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            if (QAccessible::accessibleInterface(m_children.at(i)) == child)
                return int(i);
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates, mapped into the widget before testing the rects; where
        // rects overlap, the first in the list wins.
        const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
        const QList<PaintedButton> buttons = buttonsOf(widget())->paintedButtons();
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons.at(i).rect.contains(point))
                return child(int(i));
        }
        return nullptr;
    }

private:
    // Created as screen readers ask, one per index, kept with the widget.
    mutable QList<QAccessible::Id> m_children;
};

QAccessibleInterface* paintedButtonsInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // The class name is ignored: any QWidget that implements PaintedButtons is wrapped, whatever
    // its class.
    return widget && buttonsOf(widget) ? new PaintedButtonsAccessible(widget) : nullptr;
}

} // namespace

void installPaintedButtonsAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&paintedButtonsInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lyrio
