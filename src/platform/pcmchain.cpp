/*
 * Plays streams of one format back to back as one count of output frames. read() fills each block
 * from the reading entry and moves to the next once that one ended successfully, marking where
 * entries begin and end in that count; reportEnds() calls an entry's end handler once the device
 * has played up to its mark, and remove() and queuedFrames() work from the same marks.
 */
#include "platform/pcmchain.h"

#include <algorithm>

namespace lyrio {

PcmChain::PcmChain(PcmStream& first, EndHandler onEnd)
    : m_format(first.format())
{
    m_entries.push_back(Entry{&first, std::move(onEnd), 0, std::nullopt, {}});
}

bool PcmChain::append(PcmStream& next, EndHandler onEnd)
{
    // Rate and channel count must match the first stream's; a stream that failed, or whose end was
    // already reported, takes no successor.
    if (m_entries.empty() || next.format().sampleRate != m_format.sampleRate
        || next.format().channels != m_format.channels)
        return false;
    const auto end = m_entries.back().stream->end();
    if (end && (!end->success || (m_reading + 1 == m_entries.size() && m_lastReported == end->generation)))
        return false;
    m_entries.push_back(Entry{&next, std::move(onEnd), 0, std::nullopt, {}});
    return true;
}

qint64 PcmChain::remove(const PcmStream& stream)
{
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.stream == &stream; });
    if (found == m_entries.end())
        return 0;
    const auto index = size_t(found - m_entries.begin());
    m_entries.erase(found, m_entries.end());
    if (m_reading < index)
        return 0;
    m_reading = index == 0 ? 0 : index - 1;
    if (m_entries.empty())
        return 0;
    Entry& back = m_entries[m_reading];
    // Frames of later entries already handed out are taken back: with endFrame 1000 and 1300
    // frames out, 300 are withdrawn and reading resumes in this entry.
    const qint64 withdrawn = m_framesOut - back.endFrame.value_or(m_framesOut);
    m_framesOut -= withdrawn;
    back.endFrame.reset();
    return withdrawn;
}

qsizetype PcmChain::read(std::span<qint16> into, std::chrono::milliseconds wait)
{
    if (m_entries.empty())
        return 0;
    const auto channels = size_t(m_format.channels);
    const size_t wanted = into.size() / channels;
    size_t done = 0;
    for (;;) {
        Entry& entry = m_entries[m_reading];
        done += size_t(entry.stream->read(into.subspan(done * channels, (wanted - done) * channels),
                                          done == 0 ? wait : std::chrono::milliseconds{}));
        if (done == wanted || m_reading + 1 == m_entries.size())
            break;
        const auto end = entry.stream->end();
        if (!end || !end->success)
            break;
        // The stream ended and the next one follows: its first frame goes
        // out right behind the last frame of this one.
        entry.endFrame = m_framesOut + qint64(done);
        entry.end = PcmStream::End{end->success, end->generation, true};
        ++m_reading;
        m_entries[m_reading].firstFrame = m_framesOut + qint64(done);
    }
    m_framesOut += qint64(done);
    return qsizetype(done);
}

bool PcmChain::reportEnds(qint64 deviceQueuedFrames)
{
    const qint64 played = m_framesOut - deviceQueuedFrames;
    // With 5000 frames out and 1200 queued on the device, 3800 are played, so an entry ending at
    // 3500 is reported and one ending at 4000 waits.
    while (m_reading > 0 && m_entries.front().endFrame <= played) {
        const Entry passed = std::move(m_entries.front());
        m_entries.pop_front();
        --m_reading;
        passed.onEnd(passed.end);
    }
    if (m_entries.empty())
        return true;
    const Entry& last = m_entries[m_reading];
    const auto end = last.stream->end();
    // The reading entry is the last one unless a successor waits: then read()
    // crosses into it when the device wants more, except after a failure.
    if (!end || deviceQueuedFrames > 0 || (m_reading + 1 < m_entries.size() && end->success))
        return false;
    m_lastReported = end->generation;
    last.onEnd(*end);
    return true;
}

bool PcmChain::exhausted() const
{
    return m_entries.empty() || m_entries[m_reading].stream->end().has_value();
}

std::optional<qint64> PcmChain::dueFrame() const
{
    // An entry already passed ends first; otherwise an ended reading entry ends after the last
    // frame out.
    if (m_reading > 0)
        return m_entries.front().endFrame;
    if (exhausted() && !m_entries.empty())
        return m_framesOut;
    return std::nullopt;
}

void PcmChain::reportFailure()
{
    if (m_entries.empty())
        return;
    const Entry& entry = m_entries[m_reading];
    // Reported with the stream's current generation rather than a stored end.
    entry.onEnd(PcmStream::End{false, entry.stream->generation()});
}

qint64 PcmChain::queuedFrames(const PcmStream& stream, qint64 deviceQueuedFrames) const
{
    for (size_t i = 0; i <= m_reading && i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (entry.stream != &stream)
            continue;
        const qint64 played = m_framesOut - deviceQueuedFrames;
        // Frames of this stream out but not yet played: started at 1000, still reading at 3000
        // out, 500 queued gives 3000 − max(1000, 2500) = 500.
        return std::max<qint64>(0, entry.endFrame.value_or(m_framesOut) - std::max(entry.firstFrame, played));
    }
    return 0;
}

} // namespace lyrio
