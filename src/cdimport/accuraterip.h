#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace lyrio {

struct DiscIds;

// The AccurateRip v1 and v2 checksums of one track, fed its offset-corrected
// samples in order. Each stereo sample is the word L | R << 16 weighted by its
// 1-based position in the track; the disc's first track leaves out its first
// 2,939 samples and its last track its last 2,940, where drives' read offsets
// would make copies differ. One thread at a time.
class AccurateRipSums {
public:
    AccurateRipSums(qint64 trackSamples, bool firstOnDisc, bool lastOnDisc);

    // `interleaved` holds `frames` left/right pairs of signed 16-bit samples.
    void add(const qint16* interleaved, qint64 frames);

    [[nodiscard]] quint32 v1() const { return m_v1; }
    [[nodiscard]] quint32 v2() const { return m_v2; }

private:
    qint64 m_position = 0; // samples seen so far
    qint64 m_firstCounted; // 1-based positions counted: [first, last]
    qint64 m_lastCounted;
    quint32 m_v1 = 0;
    quint32 m_v2 = 0;
};

// One track's entry in one block of the database's answer.
struct AccurateRipEntry {
    int confidence = 0;
    quint32 crc = 0;
};

enum class AccurateRipResult { accurate, mismatch, notInDatabase, unavailable };

// "accurate", "mismatch", "not in database", "unavailable".
[[nodiscard]] QString storedText(AccurateRipResult result);

struct AccurateRipVerdict {
    AccurateRipResult result = AccurateRipResult::unavailable;
    std::optional<int> confidence; // the matching entry's, when accurate

    friend bool operator==(const AccurateRipVerdict&, const AccurateRipVerdict&) = default;
};

// The blocks of a dBAR answer, each with one entry per audio track. Absent
// when the answer is empty, truncated inside a block, or a block's header
// is not this disc's (its track count and three IDs).
[[nodiscard]] std::optional<QList<QList<AccurateRipEntry>>> parseAccurateRipAnswer(
    const QByteArray& body, const DiscIds& ids);

// The verdict for the track at `index` (0-based among the audio tracks):
// accurate when any block's entry for it equals v1 or v2 (with that entry's
// confidence, the highest when several match); not in database when no
// block holds a checksum for it; mismatch otherwise.
[[nodiscard]] AccurateRipVerdict accurateRipVerdict(
    const QList<QList<AccurateRipEntry>>& blocks, qsizetype index, quint32 v1, quint32 v2);

} // namespace lyrio
