/*
 * Round-trips loudness entries through the store, once through a file path with writeLoudnessStore
 * and readLoudnessStore and once in memory with encodeLoudnessStore and decodeLoudnessStore.
 * sampleEntries builds three entries: a full measurement with an album gain, tags without a
 * measurement, and a default measurement. expectEqual compares them field by field. Damaged,
 * shortened, relabelled, empty or missing input must read as nothing, and block storage has a size
 * bound.
 */
#include "loudness/loudnessstore.h"
#include "testenvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace lyrio;
using namespace lyrio::test;

namespace {

LoudnessEntries sampleEntries()
{
    LoudnessEntry analysed;
    analysed.identity = FileIdentity { 0100000, 12345, 1700000000123456789, 1700000000123456790, 42, 7 };
    analysed.tags.albumGain = -7.5;
    LoudnessMeasurement m;
    m.integrated = -13.27;
    m.samplePeak = 1.08;
    m.truePeak = 1.21;
    // silentBlock sits among ordinary block values, so the round trip has to keep it as well.
    m.blocks = { -1327, -1400, silentBlock, 250 };
    analysed.measurement = m;
    LoudnessEntry tagsOnly;
    tagsOnly.identity.size = 99;
    tagsOnly.tags = LoudnessTags { -6.3, 0.98, std::nullopt, std::nullopt };
    LoudnessEntry silent;
    // The measurement is present but default, unlike tagsOnly, whose measurement stays empty; the
    // store must keep the two cases apart.
    silent.measurement = LoudnessMeasurement {};
    // The second key has a non-ASCII letter and a space, so path keys must survive encoding as
    // Unicode.
    return { { QStringLiteral("/music/a.mp3"), analysed }, { QStringLiteral("/music/Ä b.m4a"), tagsOnly },
        { QStringLiteral("/music/silence.wav"), silent } };
}

void expectEqual(const LoudnessEntries& read, const LoudnessEntries& written)
{
    ASSERT_EQ(read.size(), written.size());
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(read.contains(it.key()));
        const LoudnessEntry& entry = read[it.key()];
        EXPECT_EQ(entry.identity, it->identity);
        EXPECT_EQ(entry.tags, it->tags);
        // Presence has to match before any dereference, and entries without a measurement skip the
        // value checks.
        ASSERT_EQ(entry.measurement.has_value(), it->measurement.has_value());
        if (!entry.measurement)
            continue;
        EXPECT_EQ(entry.measurement->integrated, it->measurement->integrated);
        EXPECT_EQ(entry.measurement->samplePeak, it->measurement->samplePeak);
        EXPECT_EQ(entry.measurement->truePeak, it->measurement->truePeak);
        EXPECT_EQ(entry.measurement->blocks, it->measurement->blocks);
    }
}

} // namespace

TEST(LoudnessStore, WritesAndReadsEveryField)
{
    const QString path = home() + QStringLiteral("/cache/Loudness.store");
    // An empty QString return means the write succeeded.
    ASSERT_EQ(writeLoudnessStore(path, sampleEntries()), QString());
    expectEqual(readLoudnessStore(path), sampleEntries());
}

TEST(LoudnessStore, ADamagedShortenedOrForeignStoreReadsAsEmpty)
{
    const QByteArray good = encodeLoudnessStore(sampleEntries());
    ASSERT_TRUE(decodeLoudnessStore(good));
    QByteArray flipped = good;
    // Flips one bit three bytes from the end, so damage near the tail must also be caught.
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x10);
    QByteArray otherVersion = good;
    // Changes byte 8, while the last case below swaps the first eight bytes for another eight-byte
    // header ("LyrioTC\n" is eight bytes).
    otherVersion[8] = char(otherVersion[8] + 1);
    const QByteArray damaged[] = { flipped, good.first(good.size() - 1), good.first(20), otherVersion, QByteArray(),
        QByteArray("LyrioTC\n") + good.mid(8) };
    for (const QByteArray& bytes : damaged)
        EXPECT_FALSE(decodeLoudnessStore(bytes));
    // A path that does not exist reads as an empty map.
    EXPECT_TRUE(readLoudnessStore(home() + QStringLiteral("/no such store")).isEmpty());
}

TEST(LoudnessStore, BlocksTakeTwoBytesPerTenthOfASecond)
{
    LoudnessEntry entry;
    LoudnessMeasurement m;
    // 5 × 60 × 10 = 3000 blocks, one for each tenth of a second.
    m.blocks = QList<BlockLoudness>(5 * 60 * 10, -1400); // five minutes
    entry.measurement = m;
    const qsizetype empty = encodeLoudnessStore({ { QStringLiteral("/a"), LoudnessEntry {} } }).size();
    const qsizetype full = encodeLoudnessStore({ { QStringLiteral("/a"), entry } }).size();
    // Two bytes per block is 6000 bytes; the 100 left over allow for the measurement's other
    // fields.
    EXPECT_LE(full - empty, 6100);
}
