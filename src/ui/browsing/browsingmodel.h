#pragma once

#include "library/tracklist.h"
#include "model/album.h"
#include "model/albumorder.h"
#include "model/track.h"
#include "ui/state/tileid.h"

#include <QAbstractListModel>

#include <optional>

namespace lyrio {

class Player;

// The items of the browsing region as one flat list model: the albums of
// the album grid, or the tracks of the track grid and of the lists. The
// views lay them out by arithmetic; the model gives screen readers their
// names. Main thread only.
class BrowsingModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit BrowsingModel(Player& player, QObject* parent = nullptr);

    void setAlbums(QList<Album> albums);
    // Shows `tracks`, last first when `reversed`. The listing is shared, not
    // copied: a search keystroke over 100,000 tracks touches none of them.
    void setTracks(TrackList tracks, bool reversed = false);
    void setTracks(QList<Track> tracks, bool reversed = false);

    [[nodiscard]] bool holdsAlbums() const { return m_holdsAlbums; }
    [[nodiscard]] const QList<Album>& albums() const { return m_albums; }
    [[nodiscard]] const Track& track(qsizetype row) const
    {
        return m_tracks.at(m_reversed ? m_tracks.size() - 1 - row : row);
    }
    // The tracks in the order shown, as a list of their own: made when first
    // asked for (an action on a track), then shared until the tracks change.
    [[nodiscard]] QList<Track> tracks() const;
    // The track's number within its album, with its disc when the shown
    // tracks span several discs; empty when its tags give none.
    [[nodiscard]] QString trackNumberText(qsizetype row, NumberStyle style) const;
    [[nodiscard]] qsizetype count() const { return m_holdsAlbums ? m_albums.size() : m_tracks.size(); }
    [[nodiscard]] TileID tileAt(qsizetype row) const;
    // The row of a tile, or none.
    [[nodiscard]] std::optional<qsizetype> rowOf(const TileID& tile) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Player& m_player;
    bool m_holdsAlbums = false;
    QList<Album> m_albums;
    TrackList m_tracks;
    bool m_reversed = false;
    mutable std::optional<QList<Track>> m_trackCopy;
    mutable std::optional<bool> m_severalDiscs;
};

} // namespace lyrio
