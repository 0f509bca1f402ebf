/*
 * Tests the AccurateRip parts of CD import. It covers the disc identity's text and path forms, the
 * position-weighted checksums v1 and v2, and the leaving out of samples at the disc's edges. It
 * also covers parsing a dBAR answer into blocks and the per-track verdict drawn from them. block
 * assembles answers byte by byte in the layout the parser expects.
 */
#include "cdimport/accuraterip.h"
#include "cdimport/discids.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace lyrio {
namespace {

// Each field appears zero-padded to eight hex digits in accurateRip()'s text.
DiscIds threeTrackIds()
{
    DiscIds ids;
    ids.accurateRipTracks = 3;
    ids.accurateRip1 = 0x753;
    ids.accurateRip2 = 0x1852;
    ids.cddb = 0x11000c03;
    return ids;
}

// One block of a dBAR answer: the disc's header, then confidence and CRC per
// track (and the unused CRC of frame 450).
QByteArray block(const DiscIds& ids, const QList<std::pair<int, quint32>>& entries)
{
    QByteArray bytes = ids.accurateRipHeader();
    for (const auto& [confidence, crc] : entries) {
        // Each entry is 9 bytes. The first is the confidence byte. Next come the CRC as four
        // little-endian bytes. The last four bytes stay zero from the initialiser.
        char entry[9] = { char(confidence) };
        qToLittleEndian<quint32>(crc, entry + 1);
        bytes.append(entry, sizeof entry);
    }
    return bytes;
}

TEST(AccurateRip, TheDatabaseFormOfTheIdentity)
{
    EXPECT_EQ(threeTrackIds().accurateRip(), QStringLiteral("003-00000753-00001852-11000c03"));
    EXPECT_EQ(
        threeTrackIds().accurateRipPath(), QStringLiteral("accuraterip/3/5/7/dBAR-003-00000753-00001852-11000c03.bin"));
}

TEST(AccurateRip, SumsWeighEachSampleWordByItsPosition)
{
    // Three samples of a middle track: words 1, 0x00020001 and 0xffffffff.
    const qint16 samples[] = { 1, 0, 1, 2, -1, -1 };
    // A 3-sample middle track, neither first nor last, so every position counts.
    AccurateRipSums sums(3, false, false);
    sums.add(samples, 1);
    // A second call continues the position count, so its two words are weighed 2 and 3.
    sums.add(samples + 2, 2);
    // 0xffffffff × 3 overflows 32 bits. v1 keeps only the low half, and v2 also adds the high
    // half.
    const quint64 last = quint64(0xffffffffu) * 3;
    EXPECT_EQ(sums.v1(), quint32(1 + 0x00020001u * 2 + quint32(last)));
    EXPECT_EQ(sums.v2(), quint32(1 + 0x00020001u * 2 + quint32(last) + quint32(last >> 32)));
}

TEST(AccurateRip, TheDiscsEdgesAreLeftOut)
{
    // Ten sectors of 588 samples. First and last tracks leave out 2940 = 5 × 588 positions at
    // their edge.
    const qint64 length = 10 * 588;
    std::vector<qint16> ones(size_t(length) * 2, 1);
    struct Case {
        bool first, last;
        qint64 counted0, counted1; // 1-based positions counted
    };
    for (const Case c : { Case { true, false, 2940, length }, Case { false, true, 1, length - 2940 },
             Case { true, true, 2940, length - 2940 } }) {
        AccurateRipSums sums(length, c.first, c.last);
        sums.add(ones.data(), length);
        quint32 expected = 0;
        // Every word is 0x00010001, so the expected sum is that word times each counted position,
        // wrapped to 32 bits.
        for (qint64 i = c.counted0; i <= c.counted1; ++i)
            expected += quint32(0x00010001u * quint64(i));
        EXPECT_EQ(sums.v1(), expected) << c.first << c.last;
    }
}

TEST(AccurateRip, AnswersThatCannotBeTrustedAreRefused)
{
    const DiscIds ids = threeTrackIds();
    const QByteArray good = block(ids, { { 5, 1 }, { 5, 2 }, { 5, 3 } });
    DiscIds other = ids;
    other.accurateRip2 += 1;
    // Several blocks for the same disc form a valid answer.
    EXPECT_TRUE(parseAccurateRipAnswer(good + good, ids));
    EXPECT_FALSE(parseAccurateRipAnswer({}, ids));
    // Removing four bytes leaves the last entry incomplete.
    EXPECT_FALSE(parseAccurateRipAnswer(good.chopped(4), ids)) << "truncated";
    // A single block with another disc's header makes the whole answer fail.
    EXPECT_FALSE(parseAccurateRipAnswer(good + block(other, { { 5, 1 }, { 5, 2 }, { 5, 3 } }), ids)) << "wrong header";
    EXPECT_FALSE(parseAccurateRipAnswer(QByteArrayLiteral("<html>Not Found</html>"), ids));
}

TEST(AccurateRip, VerdictsAcrossTheBlocksOfAnAnswer)
{
    const DiscIds ids = threeTrackIds();
    // The two blocks differ on track 0's confidence and track 1's CRC. Track 2 holds only zero
    // entries.
    const auto blocks = *parseAccurateRipAnswer(block(ids, { { 12, 0xaaaa }, { 7, 0xbbbb }, { 0, 0 } })
            + block(ids, { { 30, 0xaaaa }, { 2, 0xcccc }, { 0, 0 } }),
        ids);
    struct Case {
        qsizetype track;
        quint32 v1, v2;
        AccurateRipVerdict expected;
    };
    const Case cases[] = {
        { 0, 0xaaaa, 0x1, { AccurateRipResult::accurate, 30 } }, // the highest matching confidence
        { 0, 0x1, 0xaaaa, { AccurateRipResult::accurate, 30 } }, // v2 matches as well
        { 1, 0xcccc, 0x2, { AccurateRipResult::accurate, 2 } },
        { 1, 0x1, 0x2, { AccurateRipResult::mismatch, std::nullopt } },
        { 2, 0x1, 0x2, { AccurateRipResult::notInDatabase, std::nullopt } },
        { 2, 0x0, 0x0, { AccurateRipResult::notInDatabase, std::nullopt } }, // an empty entry never matches
    };
    for (const Case& c : cases)
        EXPECT_EQ(accurateRipVerdict(blocks, c.track, c.v1, c.v2), c.expected) << c.track << ' ' << c.v1;
}

} // namespace
} // namespace lyrio
