/*
 * Handles selection by mouse in the browsing view: a press on an item selects it, toggles it,
 * extends the selection or starts editing a name, and a press on empty space arms a marquee that
 * starts once the pointer travels 4 points. The marquee is matched against the tile frames in
 * m_state on every move and every auto-scroll tick, and a timer scrolls the content while the
 * pointer is above or below the viewport. Each selection change first ends any rename, then stores
 * the tiles in m_state and, outside album grids, hands the first selected track to the player once
 * the gesture ends. Context menus pop up without a loop of their own and delete themselves on
 * close.
 */
#include "ui/browsing/browsingview.h"

#include "library/player.h"
#include "ui/browsing/browsingmodel.h"
#include "ui/controls/editablename.h"
#include "ui/state/librarystate.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The selection gestures of the browsing views: clicks, double clicks, the
// marquee with its scrolling past the edges, and the context menus.

namespace lyrio {

namespace {

// The distance a press must travel before it draws a marquee.
constexpr double marqueeThreshold = 4;
// While a marquee is dragged past the top or bottom edge, the content
// scrolls every tick by the pointer's distance beyond the edge, halved and
// bounded: slowly near the edge, faster further out.
constexpr int autoScrollTickMs = 25;
// Step bounds in points: 30 beyond the edge gives 15, 2 beyond gives 1 and is raised to 2, and 200
// beyond gives 100 and is capped at 40.
constexpr double autoScrollMinimum = 2;
constexpr double autoScrollMaximum = 40;

// Whether a marquee meets a frame; a marquee dragged straight along one
// axis has no area but still meets what it crosses.
bool meets(const QRectF& frame, const QRectF& area)
{
    // Inclusive comparisons, so a marquee of zero width or height still meets every frame it
    // touches.
    return frame.left() <= area.right() && area.left() <= frame.right() && frame.top() <= area.bottom()
        && area.top() <= frame.bottom();
}

} // namespace

void BrowsingView::selectArea(const QPointF& from, const QPointF& to, bool finished)
{
    // Any rename in progress ends before the selection changes.
    m_state.requestRenameEnd();
    const QRectF area(QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QPointF(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
    // Frames are read again from the current layout on every call, since scrolling and relayout
    // move the tiles.
    m_state.setTileFrames(laidOutFrames());
    QSet<TileID> selected;
    for (auto it = m_state.tileFrames().cbegin(); it != m_state.tileFrames().cend(); ++it) {
        if (meets(it.value(), area))
            selected.insert(it.key());
    }
    m_state.setSelectedTiles(selected);
    // The marquee rectangle is shown only while dragging and cleared when the drag finishes.
    m_state.setMarquee(finished ? std::nullopt : std::optional<QRectF>(area));
    if (finished)
        singleOutFirstSelected();
}

void BrowsingView::singleOutFirstSelected()
{
    // An album grid selects albums, which have no tracks to hand to the player.
    if (isAlbumGrid())
        return;
    Player& player = m_state.player();
    // The first selected track is found in this list's order, before any reversing.
    QList<Track> list = m_state.displaysAlbums() ? m_state.albumListTracks(player.albums()) : m_state.browsedTracks();
    const QSet<TileID>& selected = m_state.selectedTiles();
    const auto first = std::find_if(list.cbegin(), list.cend(),
                                    [&](const Track& track) { return selected.contains(TileID(track.id())); });
    if (first == list.cend())
        return;
    // Copied before the list is reversed, because the iterator would then point at another track.
    const Track track = *first;
    // A descending list layout hands the player the list reversed; the chosen track stays the
    // same.
    if (isListLayout() && m_state.listDescending())
        std::reverse(list.begin(), list.end());
    player.select(track, list);
}

void BrowsingView::extendSelection(qsizetype row)
{
    if (row < 0 || row >= m_model->count())
        return;
    m_state.requestRenameEnd();
    // The anchor is the stored tile's current row, else the current index, else the clicked row
    // itself; with anchor 3 and a click on row 7, rows 3 to 7 are selected.
    const std::optional<qsizetype> anchored = m_anchor ? m_model->rowOf(*m_anchor) : std::nullopt;
    const qsizetype anchor = anchored.value_or(currentIndex().isValid() ? currentIndex().row() : row);
    QSet<TileID> range;
    for (qsizetype i = std::min(anchor, row); i <= std::max(anchor, row); ++i)
        range.insert(m_model->tileAt(i));
    // The anchor is kept as a tile rather than a row, so it still holds after the items are
    // reordered.
    m_anchor = m_model->tileAt(anchor);
    setCurrentIndex(m_model->index(int(row)));
    m_state.setSelectedTiles(range);
    singleOutFirstSelected();
}

void BrowsingView::toggleItem(qsizetype row)
{
    if (row < 0 || row >= m_model->count())
        return;
    m_state.requestRenameEnd();
    const TileID tile = m_model->tileAt(row);
    QSet<TileID> selected = m_state.selectedTiles();
    // remove returns false when the tile was not selected, so that case adds it instead.
    if (!selected.remove(tile))
        selected.insert(tile);
    // The toggled item becomes the anchor of the next Shift selection.
    m_anchor = tile;
    setCurrentIndex(m_model->index(int(row)));
    m_state.setSelectedTiles(selected);
    singleOutFirstSelected();
}

void BrowsingView::selectAllItems()
{
    m_state.requestRenameEnd();
    QSet<TileID> all;
    for (qsizetype row = 0; row < m_model->count(); ++row)
        all.insert(m_model->tileAt(row));
    m_state.setSelectedTiles(all);
    singleOutFirstSelected();
}

// Shift takes precedence when both modifiers are held; without either, false leaves the plain
// click handling to the caller.
bool BrowsingView::selectWithModifiers(qsizetype row, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier)
        extendSelection(row);
    else if (modifiers & Qt::ControlModifier)
        toggleItem(row);
    else
        return false;
    return true;
}

void BrowsingView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are accepted here so the base class never acts on them; context menus come
    // through contextMenuEvent.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Clears m_keyboardLeads, which keyPressEvent sets after a handled key.
    m_keyboardLeads = false;
    const Hit hit = hitAt(event->position());
    if (hit.row >= 0 && selectWithModifiers(hit.row, event->modifiers())) {
        event->accept();
        return;
    }
    switch (hit.item.kind) {
    case ItemHit::Kind::none:
        // A press on empty space only records the point in content coordinates; the marquee waits
        // for the drag threshold.
        m_pressPoint = toContent(event->position());
        m_marqueeDragging = false;
        break;
    case ItemHit::Kind::tile:
        setCurrentIndex(m_model->index(int(hit.row)));
        tileClicked(hit.row);
        break;
    case ItemHit::Kind::name: {
        setCurrentIndex(m_model->index(int(hit.row)));
        nameSelect(hit.row);
        const TileID tile = m_model->tileAt(hit.row);
        // The editor is not opened at once but handed to m_starter along with the tile; a double
        // click on the name calls m_starter->doubleClick before playing.
        m_starter->singleClick([this, row = hit.row, field = hit.item.field, tile] { openEditor(row, field, tile); });
        break;
    }
    }
    event->accept();
}

void BrowsingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPoint)
        return;
    const QPointF point = toContent(event->position());
    if (!m_marqueeDragging) {
        const QPointF delta = point - *m_pressPoint;
        // Short jitter starts no marquee: a travel of (3, 2) is about 3.6 points, still under 4.
        if (std::hypot(delta.x(), delta.y()) < marqueeThreshold)
            return;
        m_marqueeDragging = true;
    }
    followMarquee(event->position());
}

void BrowsingView::followMarquee(const QPointF& viewportPoint)
{
    // The pointer is remembered so that timer ticks can repeat the selection at the same place.
    m_marqueePointer = viewportPoint;
    selectArea(*m_pressPoint, toContent(viewportPoint), false);
    const bool outside = viewportPoint.y() < 0 || viewportPoint.y() > viewport()->height();
    // The timer is started only when idle, so repeated moves outside the viewport do not restart
    // its interval; moving back inside stops it.
    if (outside && !m_autoScroll.isActive())
        m_autoScroll.start(autoScrollTickMs, this);
    else if (!outside)
        m_autoScroll.stop();
}

void BrowsingView::autoScroll()
{
    if (!m_pressPoint || !m_marqueeDragging) {
        m_autoScroll.stop();
        return;
    }
    const double y = m_marqueePointer.y();
    // Negative above the viewport, positive below it, and zero in between.
    const double beyond = y < 0 ? y : std::max(y - viewport()->height(), 0.0);
    const double step = std::clamp(std::abs(beyond) / 2, autoScrollMinimum, autoScrollMaximum);
    QScrollBar& bar = *verticalScrollBar();
    const int before = bar.value();
    // A pointer 30 below the bottom edge scrolls down by 15 per tick.
    bar.setValue(before + int(std::lround(beyond < 0 ? -step : step)));
    // The selection is recomputed only when the bar really moved, so at either end of the scroll
    // range the ticks do nothing more.
    if (bar.value() != before)
        followMarquee(m_marqueePointer);
}

void BrowsingView::timerEvent(QTimerEvent* event)
{
    // Only the auto-scroll timer is handled here; other timers go to QListView.
    if (event->timerId() == m_autoScroll.timerId())
        autoScroll();
    else
        QListView::timerEvent(event);
}

void BrowsingView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases without a recorded press on empty space are ignored, including those after a press
    // on an item.
    if (event->button() != Qt::LeftButton || !m_pressPoint)
        return;
    // Clearing the press point first means later moves no longer extend a marquee.
    const QPointF start = *std::exchange(m_pressPoint, std::nullopt);
    m_autoScroll.stop();
    if (std::exchange(m_marqueeDragging, false)) {
        selectArea(start, toContent(event->position()), true);
        return;
    }
    // A click on empty space without a drag clears the selection.
    m_state.requestRenameEnd();
    m_state.setSelectedTiles({});
}

void BrowsingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitAt(event->position());
    switch (hit.item.kind) {
    case ItemHit::Kind::none:
        // The second press of a double click on empty space is a press
        // like any other.
        mousePressEvent(event);
        break;
    case ItemHit::Kind::tile:
        tileDoubleClicked(hit.row);
        break;
    case ItemHit::Kind::name:
        // The double click on a name is passed to m_starter before the row is played.
        m_starter->doubleClick();
        namePlay(hit.row);
        break;
    }
    event->accept();
}

void BrowsingView::showItemMenu(qsizetype row, const QPoint& globalPos)
{
    // Rows outside the model open nothing, which guards calls coming from screen readers.
    if (row < 0 || row >= m_model->count())
        return;
    // Popped up rather than run in a loop of its own, so that a screen
    // reader's action returns at once.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu, row);
    // An empty menu is deleted instead of shown, so items the window offers nothing for show no
    // menu.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(globalPos);
}

void BrowsingView::contextMenuEvent(QContextMenuEvent* event)
{
    const Hit hit = hitAt(event->pos());
    // Only a right click on an item opens a menu; empty space opens none.
    if (hit.row >= 0)
        showItemMenu(hit.row, event->globalPos());
}

} // namespace lyrio
