/*
 * Holds a track list that setTracks replaces as a whole and serves it as a flat Qt list model. The
 * text of each row is built on demand from the Player's title, artist and album names.
 */
#include "ui/tracklistmodel.h"

#include "library/player.h"

namespace lyrio {

TrackListModel::TrackListModel(Player& player, QObject* parent)
    : QAbstractListModel(parent)
    , m_player(player)
{
}

void TrackListModel::setTracks(QList<Track> tracks)
{
    // A full reset is used because every row may change when the list is replaced.
    beginResetModel();
    m_tracks = std::move(tracks);
    endResetModel();
}

int TrackListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows, which keeps the model flat.
    return parent.isValid() ? 0 : int(m_tracks.size());
}

QVariant TrackListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tracks.size())
        return {};
    const Track& track = m_tracks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Display and accessibility roles share the same "title — artist — album" line.
        return QString(m_player.name(NameField::title, track) % QStringLiteral(" — ") % m_player.name(NameField::artist, track)
            % QStringLiteral(" — ") % m_player.name(NameField::album, track));
    default:
        return {};
    }
}

} // namespace lyrio
