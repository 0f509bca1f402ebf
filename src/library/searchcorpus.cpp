#include "library/searchcorpus.h"

#include <algorithm>

namespace lyrio {

namespace {
// Below this, dropped text is not worth a rewrite.
constexpr qsizetype minimumWaste = 64 * 1024;

// Where the needle next occurs, from `from` on; -1 when nowhere. Qt finds a
// single character with vector instructions but a short word with a rolling
// hash over every position, several times slower over a whole library: the
// word is found at the places its first character is.
qsizetype findFrom(QStringView text, QStringView needle, qsizetype from)
{
    if (needle.size() < 2)
        return text.indexOf(needle, from);
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    while ((from = text.indexOf(first, from)) >= 0) {
        if (text.size() - from >= needle.size() && text.sliced(from + 1, rest.size()) == rest)
            return from;
        ++from;
    }
    return -1;
}
} // namespace

void SearchCorpus::reserve(int positions, qsizetype characters)
{
    m_text.reserve(m_text.size() + characters);
    m_segments.reserve(m_segments.size() + positions);
    m_segmentOf.reserve(positions);
}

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
    qsizetype from = 0;
    auto segment = m_segments.cbegin();
    // After a hit, go on at the next text. Hits come in text order, so the
    // text that holds one is found by walking on from the last: one pass
    // over the segments in all, where a search per hit costs a frequent word
    // more than the scan.
    while ((from = findFrom(corpus, foldedQuery, from)) >= 0) {
        auto next = std::next(segment);
        while (next != m_segments.cend() && next->start <= from)
            segment = next++;
        if (segment->position >= 0)
            matched[segment->position] = 1;
        if (next == m_segments.cend())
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
