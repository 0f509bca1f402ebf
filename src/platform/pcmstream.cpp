/*
 * Implements a bounded ring of interleaved samples shared by one writer and one reader under a
 * single mutex. The writer waits on m_writable and the reader on m_readable, and each side wakes
 * the other as it moves samples in or out. m_readIndex and m_filled count samples, so wrapping
 * round the ring end is plain modulo arithmetic. finish records the outcome, but end() reports it
 * only once the ring is drained. reset and close wake a blocked writer so that a stale or closed
 * write returns false.
 */
#include "platform/pcmstream.h"

#include <algorithm>

namespace lyrio {

PcmStream::PcmStream(PcmFormat format, qsizetype capacityFrames)
    : m_format(format)
    , m_ring(size_t(capacityFrames * format.channels))
{
}

// Example: 4096 frames of stereo are 8192 samples, so this gives 2048 frames, or 4096 samples. A
// one-frame ring still gets one frame here, so the writer can make progress.
qsizetype PcmStream::refillRoom() const
{
    const qsizetype frames = qsizetype(m_ring.size()) / m_format.channels;
    return std::max<qsizetype>(1, frames / 2) * m_format.channels;
}

bool PcmStream::write(std::span<const qint16> samples, quint64 generation)
{
    const qsizetype capacity = qsizetype(m_ring.size());
    size_t done = 0;
    std::unique_lock lock(m_mutex);
    while (done < samples.size()) {
        // The writer waits for room for all it has left, or for half the
        // buffer: woken once per half buffer the reader drains, not per read.
        const qsizetype room = std::min(qsizetype(samples.size() - done), refillRoom());
        // A writer with little left waits only for that much. For example, 100 samples left wait
        // for 100 free samples, not for half the ring.
        m_writable.wait(lock,
                        [&] { return m_closed || m_generation != generation || capacity - m_filled >= room; });
        if (m_closed || m_generation != generation)
            return false;
        // Free space is always a whole number of frames: reads and writes
        // move whole frames only.
        const qsizetype writeIndex = (m_readIndex + m_filled) % capacity;
        // The copy stops at the ring's end, so a write that wraps takes a second pass of the loop
        // starting at index 0.
        const qsizetype count
            = std::min({capacity - m_filled, capacity - writeIndex, qsizetype(samples.size() - done)});
        std::copy_n(samples.begin() + qsizetype(done), count, m_ring.begin() + writeIndex);
        m_filled += count;
        done += size_t(count);
        m_readable.notify_all();
    }
    return true;
}

void PcmStream::finish(bool success, quint64 generation)
{
    std::lock_guard lock(m_mutex);
    if (m_generation != generation)
        return;
    // Assigning the flag engages the optional, so a failed finish (false) still counts as finished
    // for end().
    m_finished = success;
    m_readable.notify_all();
}

qsizetype PcmStream::read(std::span<qint16> into, std::chrono::milliseconds wait)
{
    const qsizetype channels = m_format.channels;
    const qsizetype capacity = qsizetype(m_ring.size());
    // Rounds the request down to whole frames: 5 samples of room in stereo take 4.
    const qsizetype wanted = qsizetype(into.size()) / channels * channels;
    qsizetype done = 0;
    std::unique_lock lock(m_mutex);
    if (m_filled == 0 && wait.count() > 0)
        m_readable.wait_for(lock, wait, [&] { return m_filled > 0 || m_finished || m_closed; });
    while (done < wanted && m_filled > 0) {
        const qsizetype count = std::min({wanted - done, m_filled, capacity - m_readIndex});
        std::copy_n(m_ring.begin() + m_readIndex, count, into.begin() + done);
        m_readIndex = (m_readIndex + count) % capacity;
        m_filled -= count;
        done += count;
    }
    m_framesRead += done / channels;
    // The writer is woken only once free space reaches refillRoom(), matching the largest room its
    // wait asks for.
    if (done > 0 && capacity - m_filled >= refillRoom())
        m_writable.notify_all();
    return done / channels;
}

std::optional<PcmStream::End> PcmStream::end() const
{
    std::lock_guard lock(m_mutex);
    // The stream counts as ended only after its last sample was read, whether it succeeded or
    // failed.
    if (!m_finished || m_filled > 0)
        return std::nullopt;
    return End{*m_finished, m_generation};
}

quint64 PcmStream::reset(double seconds)
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_readIndex = 0;
    m_filled = 0;
    m_finished.reset();
    m_base = seconds;
    m_framesRead = 0;
    // A writer blocked on the old generation wakes, sees the changed generation and drops its
    // samples.
    m_writable.notify_all();
    return m_generation;
}

void PcmStream::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_writable.notify_all();
    m_readable.notify_all();
}

quint64 PcmStream::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

double PcmStream::position(qint64 queuedFrames) const
{
    std::lock_guard lock(m_mutex);
    // Clamped at zero so that holding more than was read, as right after a reset, cannot go before
    // the base. Example: base 30 s, 44100 frames read, 4410 queued, at 44100 Hz gives 30.9 s.
    return m_base + double(std::max<qint64>(0, m_framesRead - queuedFrames)) / m_format.sampleRate;
}

} // namespace lyrio
