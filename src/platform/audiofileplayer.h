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
    // Linear gain 0–1, applied at once.
    virtual void setVolume(float volume) = 0;
};

// Creates the player of a file; throws FileError when the file cannot be
// read or holds no playable audio. Main thread.
using AudioFilePlayerFactory = std::function<std::unique_ptr<AudioFilePlayer>(const QUrl& url)>;

} // namespace lyrio
