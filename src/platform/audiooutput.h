#pragma once

#include "platform/pcmstream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <span>

namespace lyrio {

// Where file players' samples go: pulls from a PcmStream while started, and
// from the streams appended to it one after another, without a gap. Created,
// started, suspended and changed on the main thread.
class AudioOutput {
public:
    // Called for a stream once per start() when it has ended and everything
    // of it handed to the output was played; may be called on any thread.
    using EndHandler = std::function<void(PcmStream::End end)>;

    virtual ~AudioOutput() = default;

    // Starts or resumes pulling; false when output could not start.
    [[nodiscard]] virtual bool start() = 0;
    // Stops pulling at once; what was handed over stays queued.
    virtual void suspend() = 0;
    // Frames of `stream` handed over but not yet played.
    [[nodiscard]] virtual qint64 queuedFrames(const PcmStream& stream) const = 0;
    // Plays `next` (same format) right after the last stream; its end is
    // reported through `onEnd`, the earlier stream's with `handedOver` set.
    // False when that is too late (the last stream's end was reported) or
    // the formats differ. `next` must stay alive until removed.
    [[nodiscard]] virtual bool append(PcmStream& next, EndHandler onEnd) = 0;
    // Forgets `stream` and the streams after it; once this returns they are
    // no longer read and their ends are not reported, and what of them was
    // handed over is not played.
    virtual void remove(const PcmStream& stream) = 0;
    // Restarts `stream` at `seconds` (PcmStream::reset: a seek) and drops
    // what of it was handed over, so the new position is heard at once;
    // returns the stream's new generation.
    virtual quint64 reset(PcmStream& stream, double seconds) = 0;
    // Linear gain 0–1 of everything played from now on, also of what was
    // handed over and is not yet played. 1 at first.
    virtual void setVolume(float volume) = 0;
};

using AudioOutputFactory
    = std::function<std::unique_ptr<AudioOutput>(PcmStream& stream, AudioOutput::EndHandler onEnd)>;

// Sees every block of samples a null output consumes, on its thread.
using SampleTap = std::function<void(std::span<const qint16> samples)>;

// The sound device: a stream on the sound server's default output, with up
// to `buffer` of audio handed to it ahead of what is heard, topped up each
// time a quarter of it was played, on the server connection's own thread. A longer
// buffer wakes the process less often and rides out longer stalls; a pause,
// a seek and the volume are heard at once whatever its length.
[[nodiscard]] std::unique_ptr<AudioOutput> makeSinkOutput(PcmStream& stream, AudioOutput::EndHandler onEnd,
                                                          std::chrono::milliseconds buffer
                                                          = std::chrono::milliseconds(1000));
// No device: consumes the stream on its own thread as fast as it fills.
[[nodiscard]] std::unique_ptr<AudioOutput> makeNullOutput(PcmStream& stream, AudioOutput::EndHandler onEnd,
                                                          SampleTap tap = {});

} // namespace lyrio
