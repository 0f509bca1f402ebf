#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace lyrio {

// Interleaved signed 16-bit PCM of a rate and channel count.
struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;
};

// The bounded buffer between a decoder thread (writer) and an audio output
// (reader), which also keeps the playback position: the position of the last
// reset plus the frames read since. Each reset (a seek) starts a new
// generation; writes and ends of an older generation are dropped, so samples
// decoded before a seek never reach the output. Memory stays at the capacity
// given, whatever the length of the file.
class PcmStream {
public:
    PcmStream(PcmFormat format, qsizetype capacityFrames);

    [[nodiscard]] const PcmFormat& format() const { return m_format; }

    // --- Writer (decoder thread) --------------------------------------------
    // Appends whole frames, waiting while the buffer is full. False when the
    // samples were dropped: the generation is stale or the stream closed.
    [[nodiscard]] bool write(std::span<const qint16> samples, quint64 generation);
    // No more samples of this generation follow; `success` tells whether the
    // audio decoded up to its end.
    void finish(bool success, quint64 generation);

    // --- Reader (output thread) ---------------------------------------------
    // Moves up to into.size() samples (whole frames) out; waits up to `wait`
    // while the buffer is empty and not finished.
    // Returns the number of frames.
    [[nodiscard]] qsizetype read(std::span<qint16> into, std::chrono::milliseconds wait = {});
    // The writer finished and every sample was read: its success flag, and the
    // generation it belongs to. Absent otherwise. `handedOver`: the output
    // went on into a following stream without a gap (see PcmChain).
    struct End {
        bool success;
        quint64 generation;
        bool handedOver = false;
    };
    [[nodiscard]] std::optional<End> end() const;

    // --- Control (owner's thread) ------------------------------------------
    // Empties the buffer and restarts the position at `seconds`; returns the
    // new generation.
    quint64 reset(double seconds);
    // Wakes and refuses the writer for good (teardown).
    void close();
    [[nodiscard]] quint64 generation() const;
    // Seconds: reset position + frames read, less `queuedFrames` that the
    // output holds but has not played yet.
    [[nodiscard]] double position(qint64 queuedFrames = 0) const;

private:
    // Samples of free space that wake the writer: half the buffer, in whole
    // frames.
    [[nodiscard]] qsizetype refillRoom() const;

    const PcmFormat m_format;
    mutable std::mutex m_mutex;
    std::condition_variable m_readable;
    std::condition_variable m_writable;
    std::vector<qint16> m_ring;
    qsizetype m_readIndex = 0; // in samples
    qsizetype m_filled = 0;    // in samples
    quint64 m_generation = 0;
    std::optional<bool> m_finished;
    bool m_closed = false;
    double m_base = 0;
    qint64 m_framesRead = 0;
};

} // namespace lyrio
