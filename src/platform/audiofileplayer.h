#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace lyrio {

// The platform's file player: plays one audio file. Driven from the main
// thread only; its end-of-playback notification reaches the main thread.
class AudioFilePlayer {
public:
    // Called on the main thread once each time playback runs to its end,
    // with whether the audio up to the end decoded. Never called after stop(),
    // after pause(), or once the player is destroyed.
    using FinishedHandler = std::function<void(AudioFilePlayer* player, bool success)>;

    virtual ~AudioFilePlayer() = default;

    virtual void setFinishedHandler(FinishedHandler handler) = 0;
    // Starts or resumes output; false when output could not start.
    [[nodiscard]] virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Seconds.
    [[nodiscard]] virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    [[nodiscard]] virtual double duration() const = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    // Linear gain 0–1, applied at once. Players joined by chainNext() share
    // their output's volume: the one set last.
    virtual void setVolume(float volume) = 0;
    // The track's loudness gain (linear, may exceed 1): applied to every
    // decoded sample in floating point before the samples are rounded for
    // the device, from the first frame on. Only a call before anything was
    // decoded counts: call it right after opening, before play() or
    // chainNext(); a track never changes gain midway, so later calls are
    // ignored. Without a call the gain is 1.
    virtual void setTrackGain(float gain) { static_cast<void>(gain); }

    // Gapless playback: `next`, a player of the following file that was never
    // started, begins on this player's output right after this player's last
    // sample, without a gap and without reopening the output. This player's
    // end is then notified once its last sample was played; from there on
    // `next` is playing (or paused, if this player was paused) and notifies
    // its own end as usual. False when the two cannot be joined (another kind
    // of player, a different sample rate or channel count, or this player's
    // end is already past); `next` is unchanged then and plays on its own.
    // Destroying `next` before the boundary undoes the join; seek this
    // player only after that. Destroying this player before the boundary
    // takes `next` off the output too: it cannot play any more.
    [[nodiscard]] virtual bool chainNext(AudioFilePlayer& next)
    {
        static_cast<void>(next);
        return false;
    }
};

// Creates the player of a file; throws FileError when the file cannot be
// read or holds no playable audio. Main thread.
using AudioFilePlayerFactory = std::function<std::unique_ptr<AudioFilePlayer>(const QUrl& url)>;

} // namespace lyrio
