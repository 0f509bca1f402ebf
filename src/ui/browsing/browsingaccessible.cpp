/*
 * Supplies the accessibility interfaces of BrowsingView: a factory, installed once, makes a
 * ViewAccessible for each view, and that interface lists the viewport first when
 * firstAccessibleItem is above zero and then one ItemAccessible per model row. Item interfaces are
 * created only when asked for, registered with QAccessible and cached by row. The cache is deleted
 * as a whole when the view's itemsGeneration changes, and each item compares its own captured
 * generation, so an interface from before a reread reports itself invalid. Item actions are routed
 * back to the view's select, open, rename and menu methods.
 */
#include "ui/browsing/browsingaccessible.h"

#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/browsingview.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace lyrio {

namespace {

QString renameAction(NameField field)
{
    // doAction finds the field by building this same string again, so action names and their
    // matching always agree.
    return QStringLiteral("Rename ") + storedText(field);
}

// One item of a browsing view, by its row. Stale once the view rereads its
// items or goes.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The generation is captured once; any later change to the view's items makes this interface
    // invalid for good.
    ItemAccessible(BrowsingView* view, qsizetype row)
        : m_view(view)
        , m_row(row)
        , m_generation(view->itemsGeneration())
    {
    }

    [[nodiscard]] qsizetype row() const { return m_row; }
    [[nodiscard]] const BrowsingView* view() const { return m_view; }

    bool isValid() const override
    {
        // Valid only while the view still exists (the QPointer turns null when it is destroyed),
        // its items have not been reread, and the row is still in range.
        return m_view && m_view->itemsGeneration() == m_generation && m_row < m_view->items().count();
    }
    // Items have no QObject of their own; this is also why ViewAccessible::indexOfChild never
    // mistakes an item for the viewport.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_view ? m_view->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = m_view->items().index(int(m_row));
        switch (type) {
        case QAccessible::Name:
            return index.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        case QAccessible::Help:
            return index.data(Qt::ToolTipRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect is in viewport coordinates, so its corner is mapped to global screen
        // coordinates while the size is kept.
        const QRect frame = m_view->visualRect(m_view->items().index(int(m_row)));
        return QRect(m_view->viewport()->mapToGlobal(frame.topLeft()), frame.size());
    }

    QAccessible::Role role() const override
    {
        // Album cards are entries of the grid; track rows and cards act as buttons.
        if (isValid() && m_view->items().holdsAlbums())
            return QAccessible::ListItem;
        return QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = m_view->isItemSelected(m_row);
        // Focused only while the view has focus and this row is its current index.
        state.focused = m_view->hasFocus() && m_view->currentIndex().row() == m_row;
        // An item scrolled out of the viewport stays a child but is marked offscreen.
        const QRect frame = m_view->visualRect(m_view->items().index(int(m_row)));
        if (!frame.intersects(m_view->viewport()->rect()))
            state.offscreen = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        // The press action comes first, then the view's open action, one rename action per name
        // field, and the menu action last.
        QStringList names{pressAction(), m_view->openActionName()};
        for (const NameField field : m_view->nameFields())
            names.append(renameAction(field));
        names.append(showMenuAction());
        return names;
    }

    QString localizedActionDescription(const QString& name) const override
    {
        if (name == pressAction())
            return QStringLiteral("Select");
        return QAccessibleActionInterface::localizedActionDescription(name);
    }

    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        if (name == pressAction()) {
            m_view->selectItem(m_row);
        } else if (name == m_view->openActionName()) {
            m_view->openItem(m_row);
        } else if (name == showMenuAction()) {
            // The menu opens at the item's global centre, which lies outside the viewport when the
            // item is scrolled away.
            m_view->showItemMenu(m_row, rect().center());
        } else {
            // Every name field is compared, and each one whose action name matches opens its
            // editor.
            for (const NameField field : m_view->nameFields()) {
                if (name == renameAction(field))
                    m_view->renameItem(m_row, field);
            }
        }
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        // Return is offered only for the open action, which is what Return does in the view's key
        // handling.
        if (isValid() && name == m_view->openActionName())
            return {QStringLiteral("Return")};
        return {};
    }

private:
    QPointer<BrowsingView> m_view;
    qsizetype m_row;
    quint64 m_generation;
};

// The browsing view as a list of its items.
class ViewAccessible : public QAccessibleWidget {
public:
    explicit ViewAccessible(BrowsingView* view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }
    // Deletes the cached item interfaces registered with QAccessible, so none outlives the view's
    // interface.
    ~ViewAccessible() override { forgetItems(); }

    int childCount() const override
    {
        if (!isValid())
            return 0;
        // Children are the optional viewport slot plus one per row: with a header shown and 12
        // items, 1 + 12 = 13.
        return view()->firstAccessibleItem() + int(view()->items().count());
    }

    QAccessibleInterface* child(int index) const override
    {
        if (!isValid() || index < 0)
            return nullptr;
        const int first = view()->firstAccessibleItem();
        // Any index before the first item stands for the viewport.
        if (index < first)
            return QAccessible::queryAccessibleInterface(view()->viewport());
        return item(index - first);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !isValid())
            return -1;
        const int first = view()->firstAccessibleItem();
        // The viewport counts as child 0 only while it holds a slot.
        if (first > 0 && child->object() == view()->viewport())
            return 0;
        const auto* item = dynamic_cast<const ItemAccessible*>(child);
        // Items of another view and stale items have no index here.
        if (!item || item->view() != view() || !item->isValid())
            return -1;
        return first + int(item->row());
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        QWidget* viewport = view()->viewport();
        // Screen readers ask with global coordinates; points outside the viewport hit nothing.
        const QPoint point = viewport->mapFromGlobal(QPoint(x, y));
        if (!viewport->rect().contains(point))
            return nullptr;
        // A widget inside the viewport, such as the header or an editor, takes precedence over the
        // item drawn beneath it and is reported through the viewport.
        if (viewport->childAt(point))
            return QAccessible::queryAccessibleInterface(viewport);
        const auto row = view()->itemAt(point);
        return row ? item(*row) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        // The focus child is the current item, but only while the view itself has focus.
        if (isValid() && view()->hasFocus() && view()->currentIndex().isValid())
            return item(view()->currentIndex().row());
        return QAccessibleWidget::focusChild();
    }

private:
    [[nodiscard]] BrowsingView* view() const { return static_cast<BrowsingView*>(widget()); }

    QAccessibleInterface* item(qsizetype row) const
    {
        if (row < 0 || row >= view()->items().count())
            return nullptr;
        // After a reread every cached interface is deleted before lookup, so a row never hands
        // back an interface bound to old items.
        if (m_generation != view()->itemsGeneration()) {
            forgetItems();
            m_generation = view()->itemsGeneration();
        }
        if (const auto found = m_items.constFind(row); found != m_items.cend())
            return QAccessible::accessibleInterface(*found);
        auto* created = new ItemAccessible(view(), row);
        // Registering hands the interface to QAccessible, keyed by the returned id; forgetItems
        // releases it by that id.
        m_items.insert(row, QAccessible::registerAccessibleInterface(created));
        return created;
    }

    void forgetItems() const
    {
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
        m_items.clear();
    }

    // Created as screen readers ask, kept until the items are reread.
    mutable QHash<qsizetype, QAccessible::Id> m_items;
    // Mutable because the const item lookup fills and resets the cache.
    mutable quint64 m_generation = 0;
};

QAccessibleInterface* browsingInterface(const QString& className, QObject* object)
{
    // The class name is checked first and qobject_cast then confirms the object before the view
    // interface is made.
    if (className == QLatin1String(BrowsingView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<BrowsingView*>(object))
            return new ViewAccessible(view);
    }
    return nullptr;
}

} // namespace

void installBrowsingAccessibility()
{
    // A function-local static is initialised once even when called from several threads, so the
    // factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&browsingInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lyrio
