#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace lyrio {

// Control characters no name should hold: between the fields of a track's
// text, and after it. A query containing one matches nothing, since it
// could otherwise match across fields or tracks.
inline constexpr QChar searchFieldSeparator{0x1F};
inline constexpr QChar searchTrackSeparator{0x1E};

// The folded search texts of an index's tracks in one string, so that one
// scan answers a query for the whole library. A track's text is appended
// when it is indexed and dropped when it changes or leaves; dropped text
// stays in place until it outweighs the live text, then the string is
// rewritten without it. Every text must end with a separator no query
// matches across, so that matches never span two texts.
class SearchCorpus {
public:
    // Room for texts of `characters` in all at positions below `positions`,
    // so that adding them grows nothing: an empty corpus that is to hold a
    // whole library then takes just its size.
    void reserve(int positions, qsizetype characters);
    // Adds the text of the track at `position`, which must have none.
    void add(int position, const QString& text);
    // The track at `position` has no text any more.
    void drop(int position);
    // Positions change: the track at p moves to newPosition[p], or leaves
    // when that is negative. newSize: the number of positions after.
    void renumber(const std::vector<int>& newPosition, int newSize);

    [[nodiscard]] QStringView text(int position) const;
    // Sets matched[p] for every position whose text contains the query.
    void markMatches(QStringView foldedQuery, std::vector<char>& matched) const;

private:
    struct Segment {
        qsizetype start;
        int position; // negative: dropped
    };
    void compactIfWasteful();

    QString m_text;
    std::vector<Segment> m_segments; // in text order
    std::vector<int> m_segmentOf; // by position; negative: no text
    qsizetype m_dropped = 0; // characters of dropped segments
};

} // namespace lyrio
