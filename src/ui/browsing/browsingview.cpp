/*
 * Implements the shared base of the browsing views: a QListView whose layout, hit testing and
 * painting are computed through rowsIn, itemFrame, coverRect, hitItem and paintItem instead of
 * QListView's per-item layout. It owns the BrowsingModel, fits the vertical scroll bar to
 * contentHeight, and places an optional header widget at the top of the content. It paints only
 * the exposed rows, then the drop border, the focus ring and the marquee. Frames are in content
 * coordinates; verticalOffset and toContent convert from the viewport. Until attachModel sets the
 * model, layout, painting and hit testing do nothing.
 */
#include "ui/browsing/browsingview.h"

#include "library/player.h"
#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/cover.h"
#include "ui/browsing/thumbnailcache.h"
#include "ui/controls/artworkdropborder.h"
#include "ui/controls/editablename.h"
#include "ui/controls/palette.h"
#include "ui/state/librarystate.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

constexpr double marqueeFillOpacity = 0.15;
constexpr double focusRingOpacity = 0.8;
constexpr double focusRingWidth = 2;
constexpr double focusRingRadius = 6;
constexpr double marqueeBorderOpacity = 0.8;
constexpr double headerSpacing = 16;
// Pixels moved per scroll-bar single step.
constexpr int scrollStep = 40;
// Thumbnails arriving within one frame share one repaint of the covers.
constexpr int coverFrameMs = 16;

} // namespace

BrowsingView::BrowsingView(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent)
    : QListView(parent)
    , m_state(state)
    , m_artwork(artwork)
    , m_actions(std::move(actions))
    , m_model(new BrowsingModel(state.player(), this))
{
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(0, 0);
    setUniformItemSizes(true);
    // Selection lives in LibraryState's selected tiles, which isItemSelected and painting read, so
    // the view's own selection model stays unused.
    setSelectionMode(NoSelection);
    // Renames go through the view's own NameEditor, not the item-view editors.
    setEditTriggers(NoEditTriggers);
    // A click must not scroll the tile it lands on (a double click's second
    // press would meet another); keys scroll their item into view themselves.
    setAutoScroll(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar's range is in pixels of content height, so it must scroll by pixel.
    setVerticalScrollMode(ScrollPerPixel);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The first call reads the pending rename request; the second ends it and then reads it again.
    RenameRequest request{[&state] { return state.renameRequest(); },
                          [&state] {
                              state.requestRenameEnd();
                              return state.renameRequest();
                          }};
    m_starter = std::make_unique<RenameStarter>(std::move(request), makeTimerDelay());
    // Selection, marquee, current-track and playing-state changes each repaint the whole viewport.
    connect(&state, &LibraryState::selectedTilesChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&state, &LibraryState::marqueeChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&state.player(), &Player::currentChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&state.player(), &Player::playingChanged, viewport(), qOverload<>(&QWidget::update));
    // Counts model resets, so a value read before a reset can be told apart from the current
    // items.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ++m_generation; });
    // Single shot: the first thumbnail arrival starts it, and the repaint comes one frame later.
    m_coverFrame = new QTimer(this);
    m_coverFrame->setSingleShot(true);
    m_coverFrame->setInterval(coverFrameMs);
    connect(m_coverFrame, &QTimer::timeout, this, &BrowsingView::repaintCovers);
    // A null cache connects to the shared cache, which thumbnails() falls back to.
    setThumbnailCache(nullptr);
}

void BrowsingView::setThumbnailCache(ThumbnailCache* cache)
{
    m_thumbnails = cache;
    // Only the current cache's ready signal may drive repaints.
    disconnect(m_thumbnailsReady);
    m_thumbnailsReady = connect(&thumbnails(), &ThumbnailCache::ready, m_coverFrame, [this] {
        // Starting only when idle keeps the first arrival's deadline; restarting on each arrival
        // would push the repaint back while thumbnails keep coming.
        if (!m_coverFrame->isActive())
            m_coverFrame->start();
    });
}

ThumbnailCache& BrowsingView::thumbnails() const
{
    return m_thumbnails ? *m_thumbnails : ThumbnailCache::shared();
}

void BrowsingView::repaintCovers()
{
    // Only the covers on screen can show what arrived; their names stay.
    if (!model())
        return;
    const int offset = verticalOffset();
    // Only the visible rows are gathered, and their cover rectangles are moved from content into
    // viewport coordinates.
    const auto [first, last] = rowsIn(QRectF(0, offset, viewport()->width(), viewport()->height()));
    QRegion covers;
    for (qsizetype row = first; row < last; ++row)
        covers += coverRect(row).translated(0, -offset).toAlignedRect();
    viewport()->update(covers);
}

void BrowsingView::attachModel()
{
    setModel(m_model);
    // The model's reset brings the scroll bar back before the layout knows
    // the new height; refit it afterwards.
    connect(m_model, &QAbstractItemModel::modelReset, this, &BrowsingView::updateGeometries);
}

BrowsingView::~BrowsingView()
{
    // A rename start still waiting must not fire against a view being destroyed.
    m_starter->cancel();
}

void BrowsingView::setRenameDelay(std::unique_ptr<DelayedCall> delay)
{
    m_starter->setDelay(std::move(delay));
}

void BrowsingView::setHeader(QWidget* header)
{
    // The previous header is destroyed; a new one becomes a child of the viewport, and so of this
    // view.
    delete m_header;
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->show();
    }
    // The scroll range is refitted before the header is placed at the current offset.
    updateGeometries();
    placeHeader();
}

void BrowsingView::placeHeader()
{
    if (!m_header || !model())
        return;
    // The width leaves the leading padding and 26 more; a viewport 800 wide with padding 20 gives
    // 754, never below 0. The height is the header's preferred height.
    const QSize size(std::max(viewport()->width() - int(leadingPadding()) - 26, 0), m_header->sizeHint().height());
    // The top subtracts the offset, so the header scrolls away with the items.
    m_header->setGeometry(QRect(QPoint(int(leadingPadding()), int(verticalPadding()) - verticalOffset()), size));
}

double BrowsingView::itemsTop() const
{
    if (!m_header)
        return verticalPadding();
    // With padding 20 and a header 120 high, the items start at 156.
    return verticalPadding() + m_header->sizeHint().height() + headerSpacing;
}

QPointF BrowsingView::toContent(const QPointF& viewportPoint) const
{
    return viewportPoint + QPointF(0, verticalOffset());
}

int BrowsingView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void BrowsingView::jumpTo(qsizetype row)
{
    if (row < 0 || row >= m_model->count())
        return;
    // Flooring keeps the item's whole top edge in view: a top at 100.6 sets the value to 100.
    verticalScrollBar()->setValue(int(std::floor(itemFrame(row).top())));
}

QList<Track> BrowsingView::actionTracks() const
{
    return m_model->tracks();
}

QHash<TileID, QRectF> BrowsingView::laidOutFrames() const
{
    QHash<TileID, QRectF> frames;
    const QRectF visible(0, verticalOffset(), viewport()->width(), viewport()->height());
    // Half a viewport is added above and below: at offset 1000 with a viewport 600 high, rows from
    // 700 to 1900 are covered.
    const auto [first, last] = rowsIn(visible.adjusted(0, -visible.height() / 2, 0, visible.height() / 2));
    frames.reserve(last - first);
    for (qsizetype row = first; row < last; ++row)
        frames.insert(m_model->tileAt(row), itemFrame(row));
    return frames;
}

void BrowsingView::selectItem(qsizetype row)
{
    if (row < 0 || row >= m_model->count())
        return;
    m_anchor = m_model->tileAt(row);
    setCurrentIndex(m_model->index(int(row)));
    tileClicked(row);
}

void BrowsingView::openItem(qsizetype row)
{
    if (row < 0 || row >= m_model->count())
        return;
    setCurrentIndex(m_model->index(int(row)));
    tileDoubleClicked(row);
}

int BrowsingView::firstAccessibleItem() const
{
    const QObjectList& children = viewport()->children();
    // Reports 1 when any visible widget, such as the header or a name editor, is a child of the
    // viewport, else 0.
    const bool holdsWidgets = std::any_of(children.cbegin(), children.cend(), [](const QObject* child) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        return widget && widget->isVisible();
    });
    return holdsWidgets ? 1 : 0;
}

bool BrowsingView::isItemSelected(qsizetype row) const
{
    return row >= 0 && row < m_model->count() && m_state.selectedTiles().contains(m_model->tileAt(row));
}

QString BrowsingView::openActionName() const
{
    return m_model->holdsAlbums() ? QStringLiteral("Open Album") : QStringLiteral("Play or Pause");
}

std::optional<qsizetype> BrowsingView::itemAt(const QPoint& viewportPoint) const
{
    if (!model())
        return std::nullopt;
    // Adding 0.5 samples the pixel's centre, so a pixel on a frame's edge lands in one frame.
    const QPointF point = toContent(QPointF(viewportPoint) + QPointF(0.5, 0.5));
    const auto [first, last] = rowsIn(QRectF(point, QSizeF(1, 1)));
    for (qsizetype row = first; row < last; ++row) {
        if (itemFrame(row).contains(point))
            return row;
    }
    return std::nullopt;
}

void BrowsingView::selectTrack(qsizetype row)
{
    const Track& track = m_model->track(row);
    m_state.setSelectedTiles({TileID(track.id())});
    // The Player receives the whole shown list in shown order along with the chosen track.
    m_state.player().select(track, actionTracks());
}

void BrowsingView::closeAlbumIfGone()
{
    const auto& open = m_state.selectedAlbum();
    if (!open)
        return;
    Player& player = m_state.player();
    const QList<Track>& library = player.library();
    // The open album stays only while some library track still shows under its identity; the scan
    // is linear in the library.
    const bool kept = std::any_of(library.cbegin(), library.cend(),
                                  [&](const Track& track) { return player.displayAlbumID(track) == *open; });
    if (!kept)
        m_state.setSelectedAlbum(std::nullopt);
}

QImage BrowsingView::thumbnail(const ArtworkRef& art, double size) const
{
    // The point size is turned into pixels before the cache is asked.
    return thumbnails().thumbnail(art, coverlook::thumbnailPixels(size));
}

QRect BrowsingView::visualRect(const QModelIndex& index) const
{
    if (!model() || !index.isValid() || index.row() >= m_model->count())
        return {};
    return itemFrame(index.row()).translated(0, -verticalOffset()).toAlignedRect();
}

void BrowsingView::scrollTo(const QModelIndex& index, ScrollHint)
{
    if (!model() || !index.isValid())
        return;
    const QRectF frame = itemFrame(index.row());
    const int top = verticalOffset();
    // Scrolls the least amount needed: with a viewport 500 high at offset 0, a frame ending at
    // 620.4 sets the value to 621 - 500 = 121, and a frame already in view changes nothing.
    if (frame.top() < top)
        verticalScrollBar()->setValue(int(frame.top()));
    else if (frame.bottom() > top + viewport()->height())
        verticalScrollBar()->setValue(int(std::ceil(frame.bottom())) - viewport()->height());
}

QModelIndex BrowsingView::indexAt(const QPoint& point) const
{
    const Hit hit = hitAt(point);
    // Rows where no hittable part was struck give an invalid index.
    return hit.row >= 0 ? m_model->index(int(hit.row)) : QModelIndex();
}

void BrowsingView::doItemsLayout()
{
    // The layout is arithmetic; QListView's own per-item layout is skipped.
    QAbstractItemView::doItemsLayout();
}

void BrowsingView::updateGeometries()
{
    // Until a subclass has attached the model, there is no layout to ask.
    if (!model()) {
        QAbstractItemView::updateGeometries();
        return;
    }
    // Content 2400.2 high is rounded up to 2401; with a viewport 600 high the range is 0 to 1801,
    // and content shorter than the viewport gives 0.
    const int range = std::max(int(std::ceil(contentHeight())) - viewport()->height(), 0);
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(scrollStep);
    // The base call lays out the scroll bars first, then the header is placed against the new
    // offset.
    QAbstractItemView::updateGeometries();
    placeHeader();
}

void BrowsingView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
    viewport()->update();
}

void BrowsingView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
    placeHeader();
    if (m_editor)
        m_editor->move(m_editor->pos() + QPoint(0, dy));
    // Tiles that scrolled away before their thumbnail was made cost nothing.
    thumbnails().keepOnlyRecent();
}

void BrowsingView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int offset = verticalOffset();
    // The painter works in content coordinates, so frames are drawn as laid out.
    painter.translate(0, -offset);
    const QRectF exposed = QRectF(event->rect()).translated(0, offset);
    // Kept for paintItem callers; rows are tested against the exact exposed region, not just its
    // bounding rectangle.
    m_exposed = event->region().translated(0, offset);
    const auto [first, last] = rowsIn(exposed);
    for (qsizetype row = first; row < last; ++row) {
        const QRectF frame = itemFrame(row);
        // Rows whose frames miss the exposed region are skipped even when they fall within the
        // bounding rectangle.
        if (m_exposed.intersects(frame.toAlignedRect()))
            paintItem(painter, row, frame);
    }
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    if (m_dropCover)
        paintArtworkDropBorder(painter, coverRect(*m_dropCover), colours.accent);
    // The ring and then the marquee are drawn after the items, so they sit on top of them.
    paintFocusRing(painter);
    if (const auto& marquee = m_state.marquee()) {
        QColor fill = colours.accent;
        fill.setAlphaF(float(marqueeFillOpacity));
        QColor border = colours.accent;
        border.setAlphaF(float(marqueeBorderOpacity));
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // The half-pixel inset puts the 1-pixel border on pixel centres so it draws crisp.
        painter.drawRect(marquee->adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void BrowsingView::paintFocusRing(QPainter& painter)
{
    // Shown while the keyboard leads, as a focused button shows its ring.
    const bool keyboard = m_keyboardLeads || window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!hasFocus() || !keyboard || !currentIndex().isValid() || currentIndex().row() >= m_model->count())
        return;
    QColor ring = WindowPalette::of(appearanceOf(palette())).accent;
    ring.setAlphaF(float(focusRingOpacity));
    painter.setPen(QPen(ring, focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    // An inset of half the pen width keeps the whole stroke inside the item's frame.
    const double inset = focusRingWidth / 2;
    painter.drawRoundedRect(itemFrame(currentIndex().row()).adjusted(inset, inset, -inset, -inset), focusRingRadius,
                            focusRingRadius);
}

BrowsingView::Hit BrowsingView::hitAt(const QPointF& viewportPoint) const
{
    if (!model())
        return {};
    const QPointF point = toContent(viewportPoint);
    const auto [first, last] = rowsIn(QRectF(point, QSizeF(1, 1)));
    for (qsizetype row = first; row < last; ++row) {
        if (!itemFrame(row).contains(point))
            continue;
        // A point inside a frame that strikes no part of it goes on to later rows rather than
        // ending the search.
        const ItemHit item = hitItem(row, point);
        if (item.kind != ItemHit::Kind::none)
            return {row, item};
    }
    return {};
}

std::optional<qsizetype> BrowsingView::coverAt(const QPointF& viewportPoint) const
{
    const Hit hit = hitAt(viewportPoint);
    // A struck cover counts only when it has an artwork target.
    if (hit.row >= 0 && hit.item.cover && coverTarget(hit.row))
        return hit.row;
    return std::nullopt;
}

bool BrowsingView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        // A tip is shown only over the tile itself; any other spot hides a tip that is showing.
        if (hit.row >= 0 && hit.item.kind == ItemHit::Kind::tile)
            QToolTip::showText(help->globalPos(),
                               m_model->data(m_model->index(int(hit.row)), Qt::ToolTipRole).toString(), viewport());
        else
            QToolTip::hideText();
        // The event is consumed here, so QListView never shows its own tip.
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace lyrio
