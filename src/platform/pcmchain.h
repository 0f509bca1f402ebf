#pragma once

#include "platform/pcmstream.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <span>

namespace lyrio {

// The streams one audio output plays one after another. When the stream
// being read has ended successfully and another follows, the same read goes
// on into the next one, so the device receives the first frame of a track
// right after the last frame of the one before: no gap, no reopening. The
// chain counts the frames it hands out, so that a stream's end is reported
// once its last frame was played, not when it was read.
//
// Not thread-safe: the output that owns it calls everything under its own
// lock or on its own thread.
class PcmChain {
public:
    using EndHandler = std::function<void(PcmStream::End end)>;

    PcmChain(PcmStream& first, EndHandler onEnd);

    // The format of every stream in the chain.
    [[nodiscard]] const PcmFormat& format() const { return m_format; }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }

    // Plays `next` (of the same format) after the last stream. False when
    // that stream's end was already reported or it failed: too late to join.
    [[nodiscard]] bool append(PcmStream& next, EndHandler onEnd);
    // Forgets `stream` and every stream after it. If reading had already
    // moved on into it, reading returns to the stream before, whose end is
    // then reported as the chain's last, and the frames handed out of the
    // forgotten streams are taken back: their count is returned, and the
    // frames handed out next take their place.
    qint64 remove(const PcmStream& stream);

    // Moves up to into.size() samples (whole frames) out, crossing into the
    // next stream where one ends; waits up to `wait` for the first frames.
    // Returns the number of frames.
    [[nodiscard]] qsizetype read(std::span<qint16> into, std::chrono::milliseconds wait = {});
    // Reports the ends that are due, given the frames that the device holds
    // but has not played: each stream the chain moved past once its last
    // frame was played (flagged `handedOver`), and the last stream once it
    // ended and nothing is queued. True when that last end was reported: the
    // output has nothing more to play.
    bool reportEnds(qint64 deviceQueuedFrames);
    // The device failed: reports the stream being read as ended without
    // success.
    void reportFailure();
    // Frames of `stream` handed out but not yet played, given the device's.
    [[nodiscard]] qint64 queuedFrames(const PcmStream& stream, qint64 deviceQueuedFrames) const;

    // Frames handed out so far.
    [[nodiscard]] qint64 framesOut() const { return m_framesOut; }
    // Nothing is left to read until a stream is appended or reset: the
    // stream being read has ended, and nothing follows it that reading
    // could go on into.
    [[nodiscard]] bool exhausted() const;
    // The frame handed out whose playing makes the next end due: the last
    // frame of the oldest stream moved past, or, once the chain is
    // exhausted, the last frame handed out. Absent while no end is coming.
    [[nodiscard]] std::optional<qint64> dueFrame() const;

private:
    struct Entry {
        PcmStream* stream;
        EndHandler onEnd;
        // Output frames: where its first frame went out, and past its last
        // one once reading moved on to the next stream.
        qint64 firstFrame = 0;
        std::optional<qint64> endFrame;
        PcmStream::End end{};
    };

    const PcmFormat m_format;
    std::deque<Entry> m_entries; // the first one is the oldest not yet reported
    size_t m_reading = 0;        // the entry being read
    qint64 m_framesOut = 0;
    // The generation of the last stream whose end was reported as the last.
    std::optional<quint64> m_lastReported;
};

} // namespace lyrio
