#pragma once

#include "platform/pcmstream.h"

#include <functional>
#include <memory>
#include <span>

namespace lyrio {

// Where a file player's samples go: pulls from its PcmStream while started.
// Created, started and suspended on the main thread.
class AudioOutput {
public:
    // Called once per start() when the stream has ended and everything handed
    // to the output was played; may be called on any thread.
    using EndHandler = std::function<void(PcmStream::End end)>;

    virtual ~AudioOutput() = default;

    // Starts or resumes pulling; false when output could not start.
    [[nodiscard]] virtual bool start() = 0;
    // Stops pulling at once; what was handed over stays queued.
    virtual void suspend() = 0;
    // Frames handed over but not yet played.
    [[nodiscard]] virtual qint64 queuedFrames() const = 0;
};

using AudioOutputFactory
    = std::function<std::unique_ptr<AudioOutput>(PcmStream& stream, AudioOutput::EndHandler onEnd)>;

// Sees every block of samples a null output consumes, on its thread.
using SampleTap = std::function<void(std::span<const qint16> samples)>;

// The sound device: Qt Multimedia's QAudioSink on the default output.
[[nodiscard]] std::unique_ptr<AudioOutput> makeSinkOutput(PcmStream& stream, AudioOutput::EndHandler onEnd);
// No device: consumes the stream on its own thread as fast as it fills.
[[nodiscard]] std::unique_ptr<AudioOutput> makeNullOutput(PcmStream& stream, AudioOutput::EndHandler onEnd,
                                                          SampleTap tap = {});

} // namespace lyrio
