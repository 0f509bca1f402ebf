#include "library/searchcorpus.h"

#include <algorithm>

namespace lyrio {

namespace {
// Below this, dropped text is not worth a rewrite.
constexpr qsizetype minimumWaste = 64 * 1024;
} // namespace

void SearchCorpus::add(int position, const QString& text)
{
    if (position >= int(m_segmentOf.size()))
        m_segmentOf.resize(position + 1, -1);
    m_segmentOf[position] = int(m_segments.size());
    m_segments.push_back(Segment{m_text.size(), position});
    m_text.append(text);
}

void SearchCorpus::drop(int position)
{
    int& segment = m_segmentOf[position];
    if (segment < 0)
        return;
    m_dropped += text(position).size();
    m_segments[segment].position = -1;
    segment = -1;
    compactIfWasteful();
}

void SearchCorpus::renumber(const std::vector<int>& newPosition, int newSize)
{
    std::vector<int> segmentOf(newSize, -1);
    for (Segment& segment : m_segments) {
        if (segment.position < 0)
            continue;
        const int moved = newPosition[segment.position];
        const int index = int(&segment - m_segments.data());
        if (moved < 0) {
            const qsizetype end = index + 1 < int(m_segments.size()) ? m_segments[index + 1].start : m_text.size();
            m_dropped += end - segment.start;
        } else {
            segmentOf[moved] = index;
        }
        segment.position = moved;
    }
    m_segmentOf = std::move(segmentOf);
    compactIfWasteful();
}

QStringView SearchCorpus::text(int position) const
{
    const int segment = m_segmentOf[position];
    const qsizetype start = m_segments[segment].start;
    const qsizetype end = segment + 1 < int(m_segments.size()) ? m_segments[segment + 1].start : m_text.size();
    return QStringView(m_text).sliced(start, end - start);
}

void SearchCorpus::markMatches(QStringView foldedQuery, std::vector<char>& matched) const
{
    const QStringView corpus(m_text);
    const auto startsAfter = [](qsizetype offset, const Segment& segment) { return offset < segment.start; };
    qsizetype from = 0;
    // After a hit, go on at the next text.
    while ((from = corpus.indexOf(foldedQuery, from)) >= 0) {
        const auto next = std::upper_bound(m_segments.begin(), m_segments.end(), from, startsAfter);
        const int position = std::prev(next)->position;
        if (position >= 0)
            matched[position] = 1;
        if (next == m_segments.end())
            break;
        from = next->start;
    }
}

void SearchCorpus::compactIfWasteful()
{
    if (m_dropped < minimumWaste || m_dropped * 2 < m_text.size())
        return;
    QString text;
    text.reserve(m_text.size() - m_dropped);
    std::vector<Segment> segments;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& segment = m_segments[i];
        if (segment.position < 0)
            continue;
        const qsizetype end = i + 1 < m_segments.size() ? m_segments[i + 1].start : m_text.size();
        m_segmentOf[segment.position] = int(segments.size());
        segments.push_back(Segment{text.size(), segment.position});
        text.append(QStringView(m_text).sliced(segment.start, end - segment.start));
    }
    m_text = std::move(text);
    m_segments = std::move(segments);
    m_dropped = 0;
}

} // namespace lyrio
