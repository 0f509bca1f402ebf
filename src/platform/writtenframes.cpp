/*
 * Keeps the newest frames in a fixed ring of interleaved samples, capacityFrames × channels long.
 * Frame numbers keep counting upward, and frame n starts at sample n × channels modulo the ring
 * size. append and copy both wrap at the ring's end, and begin trails end by at most the capacity.
 */
#include "platform/writtenframes.h"

#include <algorithm>

namespace lyrio {

WrittenFrames::WrittenFrames(qsizetype capacityFrames, int channels)
    : m_channels(channels)
    , m_ring(size_t(capacityFrames * channels))
{
}

void WrittenFrames::append(std::span<const qint16> samples)
{
    const auto capacity = qint64(m_ring.size());
    // Only the newest frames fit.
    if (qint64(samples.size()) > capacity) {
        // Example: a ring of 4 stereo frames (8 samples) handed 12 samples skips 2 frames, counts
        // them past end, and keeps the last 8 samples.
        const qint64 skipped = (qint64(samples.size()) - capacity) / m_channels;
        m_end += skipped;
        samples = samples.subspan(size_t(skipped * m_channels));
    }
    qint64 at = m_end * m_channels % capacity;
    while (!samples.empty()) {
        // Copies up to the ring's end and then wraps to its start. After the trim above the
        // samples never exceed the ring, so this takes at most two passes.
        const auto count = size_t(std::min(qint64(samples.size()), capacity - at));
        std::copy_n(samples.begin(), count, m_ring.begin() + at);
        samples = samples.subspan(count);
        m_end += qint64(count) / m_channels;
        at = 0;
    }
    // With a capacity of 4 frames and end at 10, begin is at least 6.
    m_begin = std::max(m_begin, m_end - capacity / m_channels);
}

void WrittenFrames::copy(qint64 from, std::span<qint16> into) const
{
    const auto capacity = qint64(m_ring.size());
    qint64 at = from * m_channels % capacity;
    while (!into.empty()) {
        const auto count = size_t(std::min(qint64(into.size()), capacity - at));
        std::copy_n(m_ring.begin() + at, count, into.begin());
        into = into.subspan(count);
        at = 0;
    }
}

void WrittenFrames::cut(qint64 frame)
{
    m_end = frame;
    // Keeps begin ≤ end: with begin at 6 and a cut to 4, both become 4 and nothing is kept.
    m_begin = std::min(m_begin, m_end);
}

} // namespace lyrio
