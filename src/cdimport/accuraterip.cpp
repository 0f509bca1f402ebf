/*
 * Computes a track's AccurateRip v1 and v2 checksums as its samples arrive, splits a dBAR answer
 * into per-pressing blocks of entries, and turns both into a verdict. The sums come from repeated
 * calls to AccurateRipSums::add. The verdict comes from comparing v1 and v2 with each block's
 * entry at the track's index. storedText gives each result a fixed text.
 */
#include "cdimport/accuraterip.h"

#include "cdimport/cdtoc.h"
#include "cdimport/discids.h"

#include <QtEndian>

#include <algorithm>

namespace lyrio {

namespace {

// Five sectors less one. The header's figure of 2,939 samples gives 2,940 as the first counted
// position.
constexpr qint64 skippedAtDiscStart = 5 * samplesPerSector - 1;
constexpr qint64 skippedAtDiscEnd = 5 * samplesPerSector;
constexpr qsizetype headerSize = 13;
constexpr qsizetype entrySize = 9; // confidence, CRC, CRC of frame 450 (unused)

} // namespace

// Both bounds are 1-based and inclusive. For example, a last track of 100,000 samples counts
// positions up to 97,060.
AccurateRipSums::AccurateRipSums(qint64 trackSamples, bool firstOnDisc, bool lastOnDisc)
    : m_firstCounted(firstOnDisc ? skippedAtDiscStart + 1 : 1)
    , m_lastCounted(lastOnDisc ? trackSamples - skippedAtDiscEnd : trackSamples)
{
}

void AccurateRipSums::add(const qint16* interleaved, qint64 frames)
{
    // Both bounds are indices within this chunk. On the first track's first call (position 0,
    // 4,096 frames), `from` is 2,940 − 0 − 1 = 2,939. A chunk lying wholly past the last counted
    // position gives a negative `to`, and the loop does not run.
    const qint64 from = std::max<qint64>(m_firstCounted - m_position - 1, 0);
    const qint64 to = std::min<qint64>(m_lastCounted - m_position, frames);
    quint32 v1 = m_v1;
    quint32 v2 = m_v2;
    for (qint64 i = from; i < to; ++i) {
        // Each signed sample is taken as its 16-bit pattern, so −1 becomes 0xFFFF, with the left
        // sample in the low half.
        const quint32 word = quint32(quint16(interleaved[2 * i])) | quint32(quint16(interleaved[2 * i + 1])) << 16;
        // The 64-bit product keeps the high half that v2 needs.
        const quint64 product = quint64(word) * quint64(m_position + i + 1);
        // v1 keeps the low 32 bits of the running sum, and v2 also adds each product's high half,
        // both modulo 2^32.
        v1 += quint32(product);
        v2 += quint32(product) + quint32(product >> 32);
    }
    m_v1 = v1;
    m_v2 = v2;
    // Every frame advances the position, counted or not, so later chunks keep their true track
    // positions.
    m_position += frames;
}

QString storedText(AccurateRipResult result)
{
    // A value outside the enumeration reaches Q_UNREACHABLE.
    switch (result) {
    case AccurateRipResult::accurate:
        return QStringLiteral("accurate");
    case AccurateRipResult::mismatch:
        return QStringLiteral("mismatch");
    case AccurateRipResult::notInDatabase:
        return QStringLiteral("not in database");
    case AccurateRipResult::unavailable:
        return QStringLiteral("unavailable");
    }
    Q_UNREACHABLE();
}

std::optional<QList<QList<AccurateRipEntry>>> parseAccurateRipAnswer(const QByteArray& body, const DiscIds& ids)
{
    const QByteArray header = ids.accurateRipHeader();
    // For example, with 12 tracks a block is 13 + 9 × 12 = 121 bytes. A 242-byte body is then two
    // blocks, and a 243-byte body is refused.
    const qsizetype blockSize = headerSize + entrySize * ids.accurateRipTracks;
    if (body.isEmpty() || ids.accurateRipTracks == 0 || body.size() % blockSize != 0)
        return std::nullopt;
    QList<QList<AccurateRipEntry>> blocks;
    for (qsizetype at = 0; at < body.size(); at += blockSize) {
        if (body.mid(at, headerSize) != header)
            return std::nullopt;
        QList<AccurateRipEntry> entries;
        for (int track = 0; track < ids.accurateRipTracks; ++track) {
            const char* entry = body.constData() + at + headerSize + track * entrySize;
            // Only the confidence byte and the little-endian CRC after it are read. The last four
            // of the nine bytes are skipped.
            entries.append({ quint8(entry[0]), qFromLittleEndian<quint32>(entry + 1) });
        }
        blocks.append(entries);
    }
    return blocks;
}

AccurateRipVerdict accurateRipVerdict(
    const QList<QList<AccurateRipEntry>>& blocks, qsizetype index, quint32 v1, quint32 v2)
{
    // A block counts only where it holds a nonzero CRC at `index`. A match always wins, with the
    // highest confidence among matches. A non-match can only turn "not in database" into mismatch,
    // so a later mismatching block never undoes accurate.
    AccurateRipVerdict verdict { AccurateRipResult::notInDatabase, std::nullopt };
    for (const QList<AccurateRipEntry>& block : blocks) {
        if (index < 0 || index >= block.size() || block.at(index).crc == 0)
            continue;
        const AccurateRipEntry& entry = block.at(index);
        if (entry.crc == v1 || entry.crc == v2) {
            verdict.result = AccurateRipResult::accurate;
            verdict.confidence = std::max(verdict.confidence.value_or(0), entry.confidence);
        } else if (verdict.result == AccurateRipResult::notInDatabase) {
            verdict.result = AccurateRipResult::mismatch;
        }
    }
    return verdict;
}

} // namespace lyrio
