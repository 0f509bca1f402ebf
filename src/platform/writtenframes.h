#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace lyrio {

// The frames an output handed to its device most recently, as they were
// before the volume, so that the part not yet played can be written again
// at another volume or cut short. Frames are numbered as the output counts
// them; the last `capacity` frames are kept. Not thread-safe.
class WrittenFrames {
public:
    WrittenFrames(qsizetype capacityFrames, int channels);

    // The frames kept: [begin(), end()); end() is where the device's next
    // frame goes.
    [[nodiscard]] qint64 begin() const { return m_begin; }
    [[nodiscard]] qint64 end() const { return m_end; }

    // Keeps whole frames handed over after end().
    void append(std::span<const qint16> samples);
    // Copies the frames from `from` on (kept ones, into.size() samples).
    void copy(qint64 from, std::span<qint16> into) const;
    // The device goes on from `frame` (not after end()): what lies behind
    // it is given up.
    void cut(qint64 frame);
    // The device holds none of them any more (it was emptied).
    void forget() { m_begin = m_end; }

private:
    const int m_channels;
    std::vector<qint16> m_ring;
    qint64 m_begin = 0;
    qint64 m_end = 0;
};

} // namespace lyrio
