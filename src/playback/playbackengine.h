#pragma once

#include "library/playbackcontrol.h"
#include "platform/audiofileplayer.h"
#include "playback/vorbisdecoder.h"

#include <QFuture>
#include <QObject>
#include <QUuid>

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

private:
    // What the background decoding hands back: the file, or the description
    // of its error.
    struct Decoded {
        std::optional<QUrl> file;
        QString error;
    };

    void start(const Track& track);
    QCoro::Task<void> finishStart(Track track, std::optional<QFuture<Decoded>> decoding, QUuid token);
    [[nodiscard]] std::unique_ptr<AudioFilePlayer> createAudio(const QUrl& source);
    void failStart(const Track& track, const QUuid& token, const QString& description);
    void toggleAudio(AudioFilePlayer& audio);
    // The end-of-playback notification of the platform player numbered
    // `serial`, on the main thread.
    void audioPlayerDidFinishPlaying(quint64 serial, bool success);

    Player& m_player;
    const AudioFilePlayerFactory m_openPlayer;
    const VorbisDecoder m_decode;
    // Numbers the platform players created, so that a notification of one
    // that has since been replaced is recognised even if the new one reuses
    // its address.
    quint64 m_audioSerial = 0;
};

} // namespace lyrio
