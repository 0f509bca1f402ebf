/*
 * Holds either a list of albums or a track listing and serves rows, tile identities and
 * screen-reader text from whichever it holds. setAlbums and setTracks swap the items inside one
 * model reset. Each also clears two caches that fill on first use: the ordered copy behind
 * tracks() and the several-discs flag behind trackNumberText. Clearing them makes both recompute
 * from the new items. Rows reach tracks only through track(), which counts from the end when the
 * listing is reversed, so every per-row answer follows the shown order.
 */
#include "ui/browsing/browsingmodel.h"

#include "library/player.h"

#include <numeric>

namespace lyrio {

BrowsingModel::BrowsingModel(Player& player, QObject* parent)
    : QAbstractListModel(parent)
    , m_player(player)
{
}

void BrowsingModel::setAlbums(QList<Album> albums)
{
    beginResetModel();
    m_holdsAlbums = true;
    m_albums = std::move(albums);
    // The old listing is dropped so that only the albums stay held while m_holdsAlbums is set.
    m_tracks = {};
    m_reversed = false;
    // Both caches describe the items being replaced; left filled, tracks() and trackNumberText
    // would keep answering for the old ones.
    m_trackCopy.reset();
    m_severalDiscs.reset();
    endResetModel();
}

void BrowsingModel::setTracks(TrackList tracks, bool reversed)
{
    beginResetModel();
    m_holdsAlbums = false;
    m_tracks = std::move(tracks);
    m_reversed = reversed;
    m_trackCopy.reset();
    m_severalDiscs.reset();
    m_albums.clear();
    endResetModel();
}

void BrowsingModel::setTracks(QList<Track> tracks, bool reversed)
{
    // Numbers the tracks in their given order, {0, 1, 2} for three tracks, as the positions the
    // TrackList is built with.
    QList<int> positions(tracks.size());
    std::iota(positions.begin(), positions.end(), 0);
    setTracks(TrackList(std::move(tracks), std::move(positions)), reversed);
}

QList<Track> BrowsingModel::tracks() const
{
    // Filled through track(), so a reversed listing of A, B, C is copied as C, B, A; later calls
    // return this copy until a setter resets it.
    if (!m_trackCopy) {
        QList<Track> list;
        list.reserve(m_tracks.size());
        for (qsizetype row = 0; row < m_tracks.size(); ++row)
            list.append(track(row));
        m_trackCopy = std::move(list);
    }
    return *m_trackCopy;
}

QString BrowsingModel::trackNumberText(qsizetype row, NumberStyle style) const
{
    // Asked for only while an album is open, so the pass stays small.
    if (!m_severalDiscs)
        m_severalDiscs = hasSeveralDiscs(tracks());
    // The flag is computed once over every shown track, so all rows agree on whether disc numbers
    // appear.
    return lyrio::trackNumberText(track(row), *m_severalDiscs, style);
}

TileID BrowsingModel::tileAt(qsizetype row) const
{
    if (m_holdsAlbums)
        return m_albums.at(row).id;
    return track(row).id();
}

std::optional<qsizetype> BrowsingModel::rowOf(const TileID& tile) const
{
    // A linear scan in shown order that returns the first matching row.
    for (qsizetype row = 0; row < count(); ++row) {
        if (tileAt(row) == tile)
            return row;
    }
    return std::nullopt;
}

int BrowsingModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(count());
}

QVariant BrowsingModel::data(const QModelIndex& index, int role) const
{
    // An index past the current count yields an empty value instead of reading beyond the items.
    if (!index.isValid() || index.row() >= count())
        return {};
    if (m_holdsAlbums) {
        const Album& album = m_albums.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return album.id.name();
        case Qt::AccessibleTextRole:
            return QString(QStringLiteral("Select ") + album.id.name());
        case Qt::AccessibleDescriptionRole:
            return album.id.artist();
        case Qt::ToolTipRole:
            return QStringLiteral("Double-click to open album");
        default:
            return {};
        }
    }
    const Track& track = this->track(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Names come through the Player, so they match the names it shows elsewhere.
        return m_player.name(NameField::title, track);
    case Qt::AccessibleDescriptionRole:
        return QString(m_player.name(NameField::artist, track) + QStringLiteral(", ")
                       + m_player.name(NameField::album, track));
    case Qt::ToolTipRole:
        return QStringLiteral("Double-click to play, pause, or resume.");
    default:
        return {};
    }
}

Qt::ItemFlags BrowsingModel::flags(const QModelIndex& index) const
{
    // Every valid row is enabled and selectable; what counts as selected is kept in LibraryState,
    // not here.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace lyrio
