#pragma once

#include "model/track.h"
#include "platform/cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace lyrio {

class ArtworkLibrary;
class Player;

// Downloads missing album covers: the batch over the whole library
// ("Download Missing Album Artwork…") with its progress line and summary,
// and the per-album action ("Find Missing Artwork…"). Outcomes reach the
// user through Player::alert.
//
// Main thread only; the player and the artwork library must outlive it and
// its running coroutines.
class MissingArtwork : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString progress READ progress NOTIFY progressChanged)

public:
    MissingArtwork(Player& player, ArtworkLibrary& artwork, QObject* parent = nullptr);

    // Whether a batch is running (its progress sheet is open).
    [[nodiscard]] bool running() const { return m_cancel.has_value(); }
    // The batch's progress line.
    [[nodiscard]] const QString& progress() const { return m_progress; }

    // Starts the batch unless one is running. Without albums to check it only
    // sets the alert. The batch ends by itself, clearing `running` and setting
    // the summary alert.
    void downloadMissingArtwork();
    // Stops the batch before its next album; the album in progress ends with
    // a cancellation, which is not counted.
    void cancel();

    // Whether the per-album action is offered for a track.
    [[nodiscard]] bool offersDownload(const Track& track) const;
    // Looks a cover up for the track's displayed album, narrowed by its
    // displayed title; any failure sets the alert. Callers may drop the
    // task: it runs to its end by itself.
    QCoro::Task<> downloadArtwork(Track track);

Q_SIGNALS:
    void runningChanged();
    void progressChanged();

private:
    QCoro::Task<> runBatch(QList<AlbumID> albums, CancellationToken cancel);
    void setProgress(const QString& text);

    Player& m_player;
    ArtworkLibrary& m_artwork;
    std::optional<CancellationToken> m_cancel;
    QString m_progress;
};

} // namespace lyrio
