// The browsing view's keyboard: arrows, Home, End and the page keys move
// the focus and the selection as single clicks do, and with Shift extend the
// selection; Ctrl+Space toggles the focused item and Ctrl+A selects them
// all; Return and Enter act as double clicks, F2 renames the focused item's
// first name, the Menu key and Shift+F10 open its context menu.
#include "ui/browsing/browsingview.h"

#include "ui/browsing/browsingmodel.h"

#include <QAccessible>
#include <QKeyEvent>

#include <algorithm>

namespace lyrio {

QModelIndex BrowsingView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const qsizetype count = m_model->count();
    if (count == 0)
        return {};
    // Keys take up at the current item while it is selected, else at the
    // first selected one (a marquee moves no current item), else at an end.
    qsizetype row = currentIndex().isValid() && isItemSelected(currentIndex().row()) ? currentIndex().row() : -1;
    for (qsizetype i = 0; i < count && row < 0; ++i) {
        if (isItemSelected(i))
            row = i;
    }
    if (row < 0)
        return m_model->index(action == MoveEnd ? int(count - 1) : 0);
    const qsizetype columns = std::max<qsizetype>(columnCount(), 1);
    // Whole rows of the layout that fit in the viewport.
    const double pitch = count > columns ? itemFrame(columns).top() - itemFrame(0).top() : 0;
    const qsizetype pageRows = pitch > 0 ? std::max<qsizetype>(qsizetype(viewport()->height() / pitch), 1) : 1;
    qsizetype target = row;
    switch (action) {
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        break;
    case MoveNext:
        target = row + 1;
        break;
    case MovePrevious:
        target = row - 1;
        break;
    case MoveRight:
    case MoveLeft:
        // Across a row of cards; a list has no sideways.
        if (columns > 1)
            target = row + (action == MoveRight ? 1 : -1);
        break;
    case MoveDown:
    case MovePageDown: {
        const qsizetype step = columns * (action == MoveDown ? 1 : pageRows);
        // From the row above a shorter last row, down lands on its last card.
        if (row / columns < (count - 1) / columns)
            target = std::min(row + step, count - 1);
        break;
    }
    case MoveUp:
    case MovePageUp: {
        const qsizetype step = columns * (action == MoveUp ? 1 : pageRows);
        target = row - step >= 0 ? row - step : row % columns;
        break;
    }
    }
    return m_model->index(int(std::clamp<qsizetype>(target, 0, count - 1)));
}

bool BrowsingView::navigate(int key, bool extend)
{
    static const QHash<int, CursorAction> actions{
        {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},         {Qt::Key_Left, MoveLeft},
        {Qt::Key_Right, MoveRight},   {Qt::Key_Home, MoveHome},         {Qt::Key_End, MoveEnd},
        {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
    };
    const auto action = actions.constFind(key);
    if (action == actions.cend())
        return false;
    const QModelIndex target = moveCursor(*action, Qt::NoModifier);
    if (target.isValid()) {
        scrollTo(target);
        if (extend)
            extendSelection(target.row());
        else
            selectItem(target.row());
    }
    return true;
}

qsizetype BrowsingView::focusedRow() const
{
    if (currentIndex().isValid())
        return currentIndex().row();
    for (qsizetype row = 0; row < m_model->count(); ++row) {
        if (isItemSelected(row))
            return row;
    }
    return -1;
}

bool BrowsingView::handleItemKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if ((held == Qt::NoModifier || held == Qt::ShiftModifier) && navigate(key, held == Qt::ShiftModifier))
        return true;
    if (event.matches(QKeySequence::SelectAll)) {
        selectAllItems();
        return true;
    }
    const qsizetype row = focusedRow();
    if (row < 0)
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (held == Qt::NoModifier && enter) {
        openItem(row);
    } else if (held == Qt::ControlModifier && key == Qt::Key_Space) {
        toggleItem(row);
    } else if (held == Qt::NoModifier && key == Qt::Key_F2 && !nameFields().isEmpty()) {
        renameItem(row, nameFields().first());
    } else if ((held == Qt::NoModifier && key == Qt::Key_Menu) || (held == Qt::ShiftModifier && key == Qt::Key_F10)) {
        const QPointF centre = itemFrame(row).center() - QPointF(0, verticalOffset());
        showItemMenu(row, viewport()->mapToGlobal(centre.toPoint()));
    } else {
        return false;
    }
    return true;
}

void BrowsingView::keyPressEvent(QKeyEvent* event)
{
    // Keys an inline editor or the album header leaves unused come up here;
    // they are not the view's.
    if (!hasFocus() || m_editor) {
        event->ignore();
        return;
    }
    if (handleItemKey(*event)) {
        m_keyboardLeads = true;
        viewport()->update();
        event->accept();
        return;
    }
    // The space bar belongs to the window's playback shortcut; what it left
    // goes on to the window, and other keys the item view does not use either
    // (Escape and Backspace leave an open album there).
    event->ignore();
}

void BrowsingView::focusInEvent(QFocusEvent* event)
{
    // QAbstractItemView would make the first item current without selecting
    // it; here the keys start from the selection.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void BrowsingView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void BrowsingView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // QListView would announce the focus by its own layout's item numbers.
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(firstAccessibleItem() + current.row());
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace lyrio
