/*
 * Lays out and paints the browsing grid, where every card is a square cover with text lines under
 * it. reload() fills the items with the Player's albums or the browsed tracks, then relayout()
 * sizes the grid from the widget size and the item count. lines() is the one source of the card's
 * vertical layout: cell height, row ranges, name and editor rectangles, hit tests and painting all
 * read it. Clicks, renames and menus act on the card's album or track through LibraryState, the
 * Player and the BrowsingActions callbacks. albumArt picks an album cover for both this grid and
 * the album header.
 */
#include "ui/browsing/albumgridview.h"

#include "library/player.h"
#include "online/artworklibrary.h"
#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/cover.h"
#include "ui/controls/icons.h"
#include "ui/controls/palette.h"
#include "ui/state/librarystate.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

// Pixel gaps below the cover and between text lines, one pair for album cards and one for track
// cards.
constexpr double albumCoverPadding = 5; // under an album card's cover
constexpr double albumSpacing = 6;
constexpr double trackCoverPadding = 4;
constexpr double trackSpacing = 4;
// The accent outline that marks a selected cover.
constexpr double outlineRadius = 10;
constexpr double outlineWidth = 2;
// The playing badge is a circle 13 + 2 × 8 = 29 px across, inset 8 px from the cover's bottom
// right corner.
constexpr double badgeSymbol = 13;
constexpr double badgePadding = 8;
constexpr double badgeInset = 8;
const QColor badgeFill = QColor::fromRgbF(0, 0, 0, 0.74f);

// Copies the base font, so the family stays the widget's own and only the pixel size and weight
// change.
QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

ArtworkRef albumArt(const ArtworkLibrary& artwork, const AlbumID& id, const QList<Track>& tracks)
{
    // Without any custom artwork the lookups by key can be skipped.
    if (!artwork.images().isEmpty()) {
        if (ArtworkRef custom = artwork.custom(ArtworkTarget::album(id)))
            return custom;
        // Custom artwork found under any of these keys wins over the embedded art of every track.
        for (const Track& track : tracks) {
            if (ArtworkRef custom = artwork.custom(ArtworkTarget::album(track.albumID())))
                return custom;
        }
    }
    for (const Track& track : tracks) {
        if (track.art())
            return track.art();
    }
    return nullptr;
}

// The fonts are set in the initializer list, so they exist before reload() measures them through
// relayout() and cellHeight().
AlbumGridView::AlbumGridView(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent)
    : BrowsingView(state, artwork, std::move(actions), parent)
    , m_titleFont(pixelFont(font(), 15, QFont::Bold))
    , m_artistFont(pixelFont(font(), 13, QFont::Normal))
    , m_albumFont(pixelFont(font(), 12, QFont::Normal))
{
    // Covers are looked up while painting, so a repaint is enough to show changed artwork.
    connect(&artwork, &ArtworkLibrary::imagesChanged, viewport(), qOverload<>(&QWidget::update));
    attachModel();
    reload();
}

void AlbumGridView::reload()
{
    if (m_state.displaysAlbums())
        items().setAlbums(m_state.player().albums());
    else
        items().setTracks(m_state.browsedTrackList());
    // The item count and the mode both change the metrics and the cell height, so layout must
    // follow every reload.
    relayout();
}

bool AlbumGridView::isAlbumGrid() const
{
    return items().holdsAlbums();
}

void AlbumGridView::relayout()
{
    // Columns, column width and card size come from the widget size and the item count; this runs
    // on reload and on every resize.
    m_metrics = gridMetrics(width(), height(), items().count(), items().holdsAlbums());
    updateGeometries();
    viewport()->update();
}

void AlbumGridView::resizeEvent(QResizeEvent* event)
{
    BrowsingView::resizeEvent(event);
    relayout();
}

// Tops are measured from the card frame's top, which is also the cover's top. With a 160 px card,
// the album title sits at 160 + 5 + 6 = 171 and the artist at 171 + title height + 6. Both
// branches return at least two lines, so callers may take last().
QList<AlbumGridView::Line> AlbumGridView::lines() const
{
    QList<Line> result;
    const double s = m_metrics.cardSize;
    if (items().holdsAlbums()) {
        double top = s + albumCoverPadding + albumSpacing;
        result.append({NameField::album, m_titleFont, false, top});
        top += QFontMetricsF(m_titleFont).height() + albumSpacing;
        result.append({NameField::artist, m_artistFont, true, top});
        return result;
    }
    double top = s + trackCoverPadding + trackSpacing;
    result.append({NameField::title, m_titleFont, false, top});
    top += QFontMetricsF(m_titleFont).height() + trackSpacing;
    result.append({NameField::artist, m_artistFont, true, top});
    // The album line is shown only when no album is open; with one open, showsTrackNumbers() puts
    // the number line there instead.
    if (!m_state.selectedAlbum()) {
        top += QFontMetricsF(m_artistFont).height() + trackSpacing;
        result.append({NameField::album, m_albumFont, true, top});
    }
    return result;
}

QList<NameField> AlbumGridView::nameFields() const
{
    QList<NameField> fields;
    for (const Line& line : lines()) {
        // The album card's artist line is plain text.
        if (!(items().holdsAlbums() && line.field == NameField::artist))
            fields.append(line.field);
    }
    return fields;
}

double AlbumGridView::cellHeight() const
{
    const QList<Line> all = lines();
    // The cell ends at the bottom of the last line; track numbers add one album-font line after a
    // gap.
    const double bottom = all.last().top + QFontMetricsF(all.last().font).height();
    if (!showsTrackNumbers())
        return bottom;
    return bottom + trackSpacing + QFontMetricsF(m_albumFont).height();
}

bool AlbumGridView::showsTrackNumbers() const
{
    // An open album's cards use the line that names the album elsewhere.
    return !items().holdsAlbums() && m_state.selectedAlbum();
}

QRectF AlbumGridView::numberRect(const QRectF& frame) const
{
    const double height = QFontMetricsF(m_albumFont).height();
    // The number sits at the bottom of the cell and is one album-font line high.
    return {frame.left(), frame.top() + cellHeight() - height, frame.width(), height};
}

// row is an item index. With 5 columns, item 7 is in grid row 1, column 2. The card is centred in
// its column by (w − s) / 2, and lastRowShift adds its horizontal offset to that.
QRectF AlbumGridView::itemFrame(qsizetype row) const
{
    const int columns = m_metrics.columns;
    const double w = m_metrics.columnWidth;
    const double s = m_metrics.cardSize;
    const qsizetype gridRow = row / columns;
    const qsizetype column = row % columns;
    const double x = GridMetrics::padding + double(column) * (w + GridMetrics::columnGap) + (w - s) / 2
        + lastRowShift(row, items().count(), m_metrics);
    const double y = itemsTop() + double(gridRow) * (cellHeight() + GridMetrics::rowGap);
    return {x, y, s, cellHeight()};
}

// Returns the half-open range of item indices whose grid rows meet rect. For example, itemsTop 40,
// pitch 200 and rect 350…700 give rows 1 up to 4; with 5 columns that is items 5…20, capped at
// count. A rect wholly above the grid gives an empty range.
std::pair<qsizetype, qsizetype> AlbumGridView::rowsIn(const QRectF& rect) const
{
    const qsizetype count = items().count();
    const double pitch = cellHeight() + GridMetrics::rowGap;
    const auto firstRow = qsizetype(std::max(std::floor((rect.top() - itemsTop()) / pitch), 0.0));
    const auto lastRow = qsizetype(std::max(std::floor((rect.bottom() - itemsTop()) / pitch), -1.0)) + 1;
    return {std::min(firstRow * m_metrics.columns, count), std::min(lastRow * m_metrics.columns, count)};
}

double AlbumGridView::contentHeight() const
{
    // Ceiling division: 11 items in 5 columns make 3 rows. Gaps fall only between rows, so no
    // items adds only the top and the padding.
    const qsizetype rows = (items().count() + m_metrics.columns - 1) / m_metrics.columns;
    const double grid = rows == 0 ? 0 : double(rows) * cellHeight() + double(rows - 1) * GridMetrics::rowGap;
    return itemsTop() + grid + GridMetrics::verticalPadding;
}

QString AlbumGridView::lineText(qsizetype row, NameField field) const
{
    // An album card takes its text from the album id: the artist field gives the artist, and any
    // other field gives the name.
    if (items().holdsAlbums()) {
        const AlbumID& id = items().albums().at(row).id;
        return field == NameField::artist ? id.artist() : id.name();
    }
    return m_state.player().name(field, items().track(row));
}

QRectF AlbumGridView::nameRect(qsizetype row, NameField field) const
{
    const QRectF frame = itemFrame(row);
    for (const Line& line : lines()) {
        if (line.field != field)
            continue;
        const QFontMetricsF metrics(line.font);
        // The name's hit area is only as wide as its text, capped at the card and centred, so a
        // click beside a short name misses it. A field with no line gives an empty rect.
        const double width = std::min(metrics.horizontalAdvance(lineText(row, field)), frame.width());
        return {frame.center().x() - width / 2, frame.top() + line.top, width, metrics.height()};
    }
    return {};
}

QRectF AlbumGridView::editorRect(qsizetype row, NameField field) const
{
    const QRectF frame = itemFrame(row);
    for (const Line& line : lines()) {
        if (line.field == field)
            return {frame.left(), frame.top() + line.top, frame.width(), QFontMetricsF(line.font).height()};
    }
    return {};
}

QRectF AlbumGridView::coverRect(qsizetype row) const
{
    const QRectF frame = itemFrame(row);
    return {frame.topLeft(), QSizeF(m_metrics.cardSize, m_metrics.cardSize)};
}

ItemHit AlbumGridView::hitItem(qsizetype row, const QPointF& point) const
{
    // A hit on the cover counts as the tile. Names are then tried in nameFields() order, so an
    // album card's plain artist line is never a hit.
    if (coverRect(row).contains(point))
        return {ItemHit::Kind::tile, NameField::title, true};
    for (const NameField field : nameFields()) {
        if (nameRect(row, field).contains(point))
            return {ItemHit::Kind::name, field, false};
    }
    return {};
}

void AlbumGridView::tileClicked(qsizetype row)
{
    // Any rename in progress ends before the selection changes.
    m_state.requestRenameEnd();
    if (items().holdsAlbums()) {
        m_state.setSelectedTiles({TileID(items().albums().at(row).id)});
        return;
    }
    selectTrack(row);
}

void AlbumGridView::tileDoubleClicked(qsizetype row)
{
    m_state.requestRenameEnd();
    if (items().holdsAlbums()) {
        // Double-clicking an album card opens the album; a track card activates its track within
        // actionTracks().
        m_state.setSelectedAlbum(items().albums().at(row).id);
        return;
    }
    m_state.player().activateTrack(items().track(row), actionTracks());
}

void AlbumGridView::nameSelect(qsizetype row)
{
    if (items().holdsAlbums())
        m_state.setSelectedTiles({TileID(items().albums().at(row).id)});
    else
        selectTrack(row);
}

void AlbumGridView::namePlay(qsizetype row)
{
    if (items().holdsAlbums())
        m_state.setSelectedAlbum(items().albums().at(row).id);
    else
        m_state.player().activateTrack(items().track(row), actionTracks());
}

void AlbumGridView::nameSave(qsizetype row, NameField field, const QString& text)
{
    Player& player = m_state.player();
    if (items().holdsAlbums()) {
        // Renaming one track's album renames its whole displayed album.
        player.rename(NameField::album, items().albums().at(row).tracks.first(), text);
        return;
    }
    player.rename(field, items().track(row), text);
    // Renaming a field can change the album a track is shown under, so the open album is checked
    // again.
    closeAlbumIfGone();
}

QString AlbumGridView::nameValue(qsizetype row, NameField field) const
{
    return lineText(row, field);
}

QFont AlbumGridView::nameFont(NameField field) const
{
    for (const Line& line : lines()) {
        if (line.field == field)
            return line.font;
    }
    // A field that no line shows falls back to the title font.
    return m_titleFont;
}

std::optional<ArtworkTarget> AlbumGridView::coverTarget(qsizetype row) const
{
    if (items().holdsAlbums())
        return ArtworkTarget::album(items().albums().at(row).id);
    return ArtworkTarget::track(items().track(row).id());
}

void AlbumGridView::fillMenu(QMenu& menu, qsizetype row)
{
    if (items().holdsAlbums()) {
        if (m_actions.fillAlbumMenu)
            m_actions.fillAlbumMenu(menu, items().albums().at(row));
    } else if (m_actions.fillTrackMenu) {
        m_actions.fillTrackMenu(menu, items().track(row), actionTracks());
    }
}

void AlbumGridView::paintItem(QPainter& painter, qsizetype row, const QRectF& frame)
{
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    const QRectF cover = coverRect(row);
    const double s = m_metrics.cardSize;
    Player& player = m_state.player();
    ArtworkRef art;
    std::optional<Track> track;
    if (items().holdsAlbums()) {
        const Album& album = items().albums().at(row);
        // Album cards use albumArt; track cards ask the artwork library with the album the Player
        // displays the track under.
        art = albumArt(m_artwork, album.id, album.tracks);
    } else {
        track = items().track(row);
        art = m_artwork.trackArt(track, player.displayAlbumID(*track));
    }
    coverlook::paint(painter, cover, thumbnail(art, s));

    if (m_state.selectedTiles().contains(items().tileAt(row))) {
        painter.setPen(QPen(colours.accent, outlineWidth));
        painter.setBrush(Qt::NoBrush);
        // The inset of half the pen width keeps the stroke inside the cover, and the smaller
        // radius keeps it on the cover's rounded corner.
        const double inset = outlineWidth / 2;
        painter.drawRoundedRect(cover.adjusted(inset, inset, -inset, -inset), outlineRadius - inset,
                                outlineRadius - inset);
    }
    // Only a track card whose id matches the Player's current track gets the badge; its symbol
    // shows whether it is playing.
    if (track && player.current() && player.current()->id() == track->id()) {
        const double diameter = badgeSymbol + 2 * badgePadding;
        const QRectF badge(cover.right() - badgeInset - diameter, cover.bottom() - badgeInset - diameter, diameter,
                           diameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badgeFill);
        painter.drawEllipse(badge);
        icons::paint(painter, badge,
                     player.playing() ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.fill"),
                     QSizeF(badgeSymbol + 2, badgeSymbol + 2), Qt::white);
    }
    for (const Line& line : lines()) {
        const QRectF rect(frame.left(), frame.top() + line.top, frame.width(), QFontMetricsF(line.font).height());
        // Lines outside the exposed area are skipped, and so is a line whose name editor is open,
        // so its text is not drawn under the editor.
        if (!exposed().intersects(rect.toAlignedRect()) || isEditing(row, line.field))
            continue;
        painter.setFont(line.font);
        painter.setPen(line.muted ? colours.muted : colours.foreground);
        // Text is elided to the card width s, even though the rect spans the whole frame.
        const QString text = QFontMetricsF(line.font).elidedText(lineText(row, line.field), Qt::ElideRight, s);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
    if (showsTrackNumbers()) {
        painter.setFont(m_albumFont);
        painter.setPen(colours.muted);
        // The number sits in the space that the album line takes when no album is open.
        painter.drawText(numberRect(frame), Qt::AlignHCenter | Qt::AlignVCenter,
                         items().trackNumberText(row, NumberStyle::spelled));
    }
}

} // namespace lyrio
