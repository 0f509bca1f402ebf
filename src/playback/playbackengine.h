#pragma once

#include "library/playbackcontrol.h"
#include "platform/audiofileplayer.h"
#include "playback/vorbisdecoder.h"

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
} // namespace QCoro

namespace lyrio {

class Player;

// Plays the Player's tracks: the queue, history, selection, shuffle and
// repeat, the position, the volume and the starts of tracks, through the
// platform file player. Ogg Vorbis tracks are first decoded into a temporary
// file in the background; the Player's request token makes a start that was
// superseded meanwhile do nothing but delete its file.
//
// Gapless playback: while a track plays, the engine decides which track
// follows it (as next() would at the end: queue order, repeat-all, a shuffle
// pick drawn ahead), starts decoding it at once if it is Ogg Vorbis, and a few
// seconds before the end opens its file player and joins it to the current
// one, so that its first sample follows the last one of the current track on
// the same output. At the end the Player's fields change as they do when a
// track ends and the next one starts. Any user action that moves playback
// (select, play, next, previous, seek), a changed queue, shuffle or
// repeat-all discards what was prepared and decides again.
//
// Main thread. Installs itself into the Player on construction and uninstalls
// itself on destruction; destroy it before the Player.
class PlaybackEngine final : public QObject, public PlaybackControl {
    Q_OBJECT

public:
    // `openPlayer` creates the platform player of a file (throwing its error);
    // `decode` decodes an Ogg Vorbis file (on a pool thread).
    PlaybackEngine(Player& player, AudioFilePlayerFactory openPlayer, VorbisDecoder decode = decodeVorbis,
                   QObject* parent = nullptr);
    ~PlaybackEngine() override;

    void select(const Track& track, const QList<Track>& list) override;
    void play(const Track& track, const QList<Track>& list) override;
    void activateTrack(const Track& track, const QList<Track>& list) override;
    void toggle() override;
    void toggleCurrentTrack() override;
    void seek(double seconds) override;
    void tick() override;
    void previous() override;
    void next() override;

    // Decides the loudness gain (linear) a track plays at, as it starts:
    // `previous` played right before it, `following` is what the queue plays
    // after it, when known. The future finishes on the main thread. The gain
    // applies from the track's first frame to its last.
    using TrackGainSource = std::function<QFuture<float>(const Track& track, const std::optional<Track>& previous,
                                                         const std::optional<Track>& following)>;
    // Without a source every track plays at gain 1.
    void setTrackGainSource(TrackGainSource source) { m_gainSource = std::move(source); }

    // Gapless playback is on unless turned off; turning it off discards what
    // was prepared. Every track then starts only once the one before ended.
    void setGapless(bool gapless);
    [[nodiscard]] bool gapless() const { return m_gapless; }

private:
    struct Prepared;

    // What the background decoding hands back: the file, or the description
    // of its error.
    struct Decoded {
        std::optional<QUrl> file;
        QString error;
    };

    void start(const Track& track);
    QCoro::Task<void> finishStart(Track track, std::optional<QFuture<Decoded>> decoding, QFuture<float> gain,
                                  QUuid token);
    // The gain source's answer for a track about to follow `previous`.
    [[nodiscard]] QFuture<float> requestGain(const Track& track, const std::optional<Track>& previous,
                                             int position) const;
    [[nodiscard]] QFuture<Decoded> decodeInBackground(const QUrl& url, const CancellationToken& cancellation) const;
    // A new platform player and the serial its end notification carries.
    [[nodiscard]] std::pair<std::unique_ptr<AudioFilePlayer>, quint64> createAudio(const QUrl& source, float gain);
    // next() once the position is decided: history, queue index, start.
    void advanceTo(int position);

    // Gapless preparation.
    void schedulePreparation();
    void decideNext();
    void openPrepared();
    QCoro::Task<void> finishPreparedDecode(QFuture<Decoded> decoding, quint64 preparation);
    void discardPrepared();
    [[nodiscard]] bool preparedStillHolds() const;
    // The current track ended successfully: the prepared track takes over.
    // False when nothing usable was prepared.
    [[nodiscard]] bool takeOverPrepared();
    void reconsiderPrepared(bool always);

    void failStart(const Track& track, const QUuid& token, const QString& description);
    void toggleAudio(AudioFilePlayer& audio);
    // The end-of-playback notification of the platform player numbered
    // `serial`, on the main thread.
    void audioPlayerDidFinishPlaying(quint64 serial, bool success);

    Player& m_player;
    const AudioFilePlayerFactory m_openPlayer;
    const VorbisDecoder m_decode;
    TrackGainSource m_gainSource;
    // Numbers the platform players created, so that a notification of one
    // that has since been replaced is recognised even if the new one reuses
    // its address; the serial of the Player's `audio`.
    quint64 m_audioSerials = 0;
    quint64 m_currentSerial = 0;

    bool m_gapless = true;
    std::unique_ptr<Prepared> m_prepared;
    quint64 m_preparations = 0;
    // Fires when the prepared track's player is due to open.
    QTimer m_prepareTimer;
};

} // namespace lyrio
