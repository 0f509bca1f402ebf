#pragma once

#include <QString>

#include <functional>

namespace lyrio {

// The platform's file player: plays one audio file. Driven from the main
// thread only; its end-of-playback notification reaches the main thread.
class AudioFilePlayer {
public:
    // Called exactly once per player when playback ends, with whether the
    // whole file played.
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

} // namespace lyrio
