#pragma once

#include "model/track.h"

#include <QAbstractListModel>

namespace lyrio {

class Player;

// The browsed tracks as a flat list model, one row per track with its
// display title, artist and album.
class TrackListModel : public QAbstractListModel {
    Q_OBJECT

public:
    TrackListModel(Player& player, QObject* parent = nullptr);

    void setTracks(QList<Track> tracks);
    [[nodiscard]] const QList<Track>& tracks() const { return m_tracks; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Player& m_player;
    QList<Track> m_tracks;
};

} // namespace lyrio
