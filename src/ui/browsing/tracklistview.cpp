/*
 * Lays out and paints the track list: one fixed-height row per track, under a pinned
 * TrackListHeader that sits in the view's top margin. Rows stack below itemsTop() at a pitch of
 * rowHeight + rowSpacing. Each name field sits in a column whose width comes from
 * trackColumnWidths, fed with the stored dividers and any drag the header has in progress. Hit
 * testing, the rename editor's rect and painting all derive from column() and nameRect(), so a
 * change to either moves all three together. Clicks, renames and menus go to the player or the
 * window's actions through LibraryState.
 */
#include "ui/browsing/tracklistview.h"

#include "library/player.h"
#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/tracklistheader.h"
#include "ui/controls/icons.h"
#include "ui/controls/palette.h"
#include "ui/state/librarystate.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

constexpr double rowRadius = 7;
// Row fills: a selected row takes the accent at this alpha, any other row the foreground at
// rowOpacity, so every row shows a faint background.
constexpr double selectedOpacity = 0.16;
constexpr double rowOpacity = 0.035;
constexpr double statusSymbol = 15;
constexpr int bodyPixels = 13;
constexpr int numberPixels = 11;

} // namespace

// The fonts derive from the widget's own font: titles are body size in DemiBold, and numbers are
// smaller. The header is a child of the view, not of the viewport. The top viewport margin of
// headerHeight keeps the rows out from under it. Both connections repaint the rows while a divider
// drags and after its fractions are stored, so the columns follow the header live.
TrackListView::TrackListView(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent)
    : BrowsingView(state, artwork, std::move(actions), parent)
{
    m_bodyFont = font();
    m_bodyFont.setPixelSize(bodyPixels);
    m_titleFont = m_bodyFont;
    m_titleFont.setWeight(QFont::DemiBold);
    m_numberFont = m_bodyFont;
    m_numberFont.setPixelSize(numberPixels);
    m_columnHeader = new TrackListHeader(state, this);
    setViewportMargins(0, int(listmetrics::headerHeight), 0, 0);
    connect(m_columnHeader, &TrackListHeader::dragChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&state, &LibraryState::dividersChanged, viewport(), qOverload<>(&QWidget::update));
    attachModel();
    reload();
}

// In album browsing the rows are the album list's tracks over all of the player's albums;
// otherwise they are the browsed tracks. updateGeometries follows because the row count, and so
// contentHeight, may have changed.
void TrackListView::reload()
{
    if (m_state.displaysAlbums())
        items().setTracks(m_state.albumListTracks(m_state.player().albums()), m_state.listDescending());
    else
        items().setTracks(m_state.browsedTrackList(), m_state.listDescending());
    updateGeometries();
    viewport()->update();
}

QList<Track> TrackListView::actionTracks() const
{
    return items().tracks();
}

// The header spans the full width. Its total comes from the same trackColumnsTotal(width()) that
// columnWidths uses, so header and rows split the same room.
void TrackListView::resizeEvent(QResizeEvent* event)
{
    BrowsingView::resizeEvent(event);
    m_columnHeader->setGeometry(0, 0, width(), int(listmetrics::headerHeight));
    m_columnHeader->setTotal(trackColumnsTotal(width()));
}

// Takes the header's active drag as well as the stored dividers, so rows painted during a drag
// line up with the header's columns.
std::array<double, 3> TrackListView::columnWidths() const
{
    return trackColumnWidths(trackColumnsTotal(width()), m_state.firstDivider(), m_state.secondDivider(),
                             m_columnHeader->drag());
}

QRectF TrackListView::itemFrame(qsizetype row) const
{
    using namespace listmetrics;
    // Clamped at zero so a view narrower than both paddings yields an empty frame, not a negative
    // width.
    const double width = std::max(double(this->width()) - listmetrics::leadingPadding - trailingPadding, 0.0);
    return {listmetrics::leadingPadding, itemsTop() + double(row) * (rowHeight + rowSpacing), width, rowHeight};
}

// Returns a half-open row range [first, last). Example with itemsTop 10 and pitch 40: a rect from
// 50 to 130 gives first floor(40/40) = 1 and last floor(120/40) + 1 = 4, so rows 1 to 3. A point
// in a spacing gap counts with the row above it. A rect wholly above the rows gives 0 and 0
// through the −1 clamp. Both ends are capped at the count.
std::pair<qsizetype, qsizetype> TrackListView::rowsIn(const QRectF& rect) const
{
    using namespace listmetrics;
    const double pitch = rowHeight + rowSpacing;
    const qsizetype count = items().count();
    const auto first = qsizetype(std::max(std::floor((rect.top() - itemsTop()) / pitch), 0.0));
    const auto last = qsizetype(std::max(std::floor((rect.bottom() - itemsTop()) / pitch), -1.0)) + 1;
    return {std::min(first, count), std::min(last, count)};
}

// Spacing sits only between rows: 3 rows take 3 × rowHeight + 2 × rowSpacing. An empty list adds
// no rows, leaving only itemsTop plus the bottom padding.
double TrackListView::contentHeight() const
{
    using namespace listmetrics;
    const auto count = double(items().count());
    const double rows = count == 0 ? 0 : count * rowHeight + (count - 1) * rowSpacing;
    return itemsTop() + rows + listmetrics::verticalPadding;
}

// Columns start after the leading padding, the row's padding and the status column. They run
// title, album, artist, each followed by dividerGap. Any field other than title or album falls to
// the third column.
std::pair<double, double> TrackListView::column(NameField field) const
{
    using namespace listmetrics;
    const auto widths = columnWidths();
    double x = listmetrics::leadingPadding + rowPadding + statusWidth;
    if (field == NameField::title)
        return {x, widths[0]};
    x += widths[0] + dividerGap;
    if (field == NameField::album)
        return {x, widths[1]};
    x += widths[1] + dividerGap;
    return {x, widths[2]};
}

// The rect is only as wide as the text's advance, capped at the column. In a 200-wide column, a
// 60-wide name gives 60 and a 300-wide name gives 200. The text is centred on the row's height, so
// clicks on blank column space fall through to the tile.
QRectF TrackListView::nameRect(qsizetype row, NameField field) const
{
    const QRectF frame = itemFrame(row);
    const auto [x, width] = column(field);
    const QFont& font = field == NameField::title ? m_titleFont : m_bodyFont;
    const QFontMetricsF metrics(font);
    const double text = std::min(metrics.horizontalAdvance(nameValue(row, field)), width);
    return {x, frame.center().y() - metrics.height() / 2, text, metrics.height()};
}

// Keeps the name's left, top and height but spans the whole column, so the editor has room past
// the current text.
QRectF TrackListView::editorRect(qsizetype row, NameField field) const
{
    const QRectF name = nameRect(row, field);
    return {name.left(), name.top(), column(field).second, name.height()};
}

QList<NameField> TrackListView::nameFields() const
{
    return {NameField::title, NameField::album, NameField::artist};
}

// The first field whose text rect holds the point wins. Anywhere else counts as the tile, with
// title only filling the field slot.
ItemHit TrackListView::hitItem(qsizetype row, const QPointF& point) const
{
    for (const NameField field : nameFields()) {
        if (nameRect(row, field).contains(point))
            return {ItemHit::Kind::name, field, false};
    }
    return {ItemHit::Kind::tile, NameField::title, false};
}

// Any open rename ends before the selection changes.
void TrackListView::tileClicked(qsizetype row)
{
    m_state.requestRenameEnd();
    selectTrack(row);
}

// Plays the row's track with the whole list, as actionTracks gives it, as the play context.
void TrackListView::tileDoubleClicked(qsizetype row)
{
    m_state.requestRenameEnd();
    m_state.player().activateTrack(items().track(row), actionTracks());
}

// The rename reaches the player before closeAlbumIfGone runs.
void TrackListView::nameSave(qsizetype row, NameField field, const QString& text)
{
    m_state.player().rename(field, items().track(row), text);
    closeAlbumIfGone();
}

QString TrackListView::nameValue(qsizetype row, NameField field) const
{
    return m_state.player().name(field, items().track(row));
}

QFont TrackListView::nameFont(NameField field) const
{
    return field == NameField::title ? m_titleFont : m_bodyFont;
}

// Without a fillTrackMenu action the menu stays as it came.
void TrackListView::fillMenu(QMenu& menu, qsizetype row)
{
    if (m_actions.fillTrackMenu)
        m_actions.fillTrackMenu(menu, items().track(row), actionTracks());
}

// A row is current when its id matches the player's current track. With an album open, a row that
// is not current shows its compact number, elided from the left so its end stays readable.
// Otherwise it shows a note, or for the current track a speaker: with waves while playing, plain
// when not. The icon box is statusSymbol wide and as tall as the row.
void TrackListView::paintStatus(QPainter& painter, qsizetype row, const QRectF& rect)
{
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    const Track& track = items().track(row);
    Player& player = m_state.player();
    const bool current = player.current() && player.current()->id() == track.id();
    // In an open album the number says where a track sits; the playing
    // track keeps its speaker, which matters more.
    const QString number = m_state.selectedAlbum() && !current ? items().trackNumberText(row, NumberStyle::compact) : QString();
    if (!number.isEmpty()) {
        painter.setFont(m_numberFont);
        painter.setPen(colours.muted);
        const QString text = QFontMetricsF(m_numberFont).elidedText(number, Qt::ElideLeft, rect.width());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    QString status = QStringLiteral("music.note");
    if (current)
        status = player.playing() ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.fill");
    icons::paint(painter, QRectF(rect.left(), rect.top(), statusSymbol, rect.height()), status,
                 QSizeF(statusSymbol, statusSymbol), colours.muted);
}

// A row counts as selected when the state's selected tiles hold a TileID of its track id.
void TrackListView::paintItem(QPainter& painter, qsizetype row, const QRectF& frame)
{
    using namespace listmetrics;
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    const Track& track = items().track(row);
    const bool selected = m_state.selectedTiles().contains(TileID(track.id()));
    QColor fill = selected ? colours.accent : colours.foreground;
    fill.setAlphaF(float(selected ? selectedOpacity : rowOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, rowRadius, rowRadius);

    paintStatus(painter, row, QRectF(frame.left() + rowPadding, frame.top(), statusWidth, frame.height()));

    for (const NameField field : {NameField::title, NameField::album, NameField::artist}) {
        // A field being edited is skipped so its text is not drawn under the editor.
        if (isEditing(row, field))
            continue;
        const auto [x, width] = column(field);
        const QFont& font = nameFont(field);
        painter.setFont(font);
        painter.setPen(colours.foreground);
        // Each name is elided at the right to its column width, matching the cap nameRect applies.
        const QString text = QFontMetricsF(font).elidedText(nameValue(row, field), Qt::ElideRight, width);
        painter.drawText(QRectF(x, frame.top(), width, frame.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

} // namespace lyrio
