/*
 * Checks that discIds derives the MusicBrainz, CDDB, AccurateRip and CueTools identities of a
 * CDToc, including the AccurateRip file path and header bytes. Each table is built by
 * tocFromAddresses, which takes absolute addresses that include the lead-in and stores offsets
 * with leadInSectors subtracted, the form discIds reads. The cases cover published example discs,
 * a four-track disc, a data track after the audio, and a disc whose first track is numbered three.
 */
#include "cdimport/discids.h"
#include "cdimport/cdtoc.h"

#include <gtest/gtest.h>

namespace lyrio {
namespace {

// A table of contents from logical block addresses (lead-in included), as
// published tables give them.
CDToc tocFromAddresses(int first, const QList<int>& addresses, int leadout, const QList<bool>& audio = {})
{
    // The last track number follows from the first and the count, so two addresses starting at 3
    // give tracks 3 and 4 with last = 4.
    CDToc toc;
    toc.first = first;
    toc.last = first + int(addresses.size()) - 1;
    // The lead-out is stored minus the lead-in, like every track offset below.
    toc.leadout = leadout - leadInSectors;
    // Track i is numbered first + i. A track with no entry in `audio` counts as audio, so an empty
    // list makes a whole-audio disc. The remaining fields stay empty.
    for (qsizetype i = 0; i < addresses.size(); ++i)
        toc.tracks.append(
            { first + int(i), addresses.at(i) - leadInSectors, std::nullopt, audio.value(i, true), {}, {}, {} });
    return toc;
}

TEST(DiscIds, PublishedTablesGiveTheirKnownIdentities)
{
    // A case with a null cddb has no known CDDB value, and the loop then skips that comparison.
    struct Case {
        const char* name;
        CDToc toc;
        const char* musicBrainz;
        const char* cddb;
    };
    const Case cases[] = {
        // The disc-ID documentation's example: LBAs 0…80339, lead-out 95312.
        { "documentation", tocFromAddresses(1, { 150, 15363, 32314, 46592, 63414, 80489 }, 95462),
            "49HHV7Eb8UKF3aQiNmu1GR8vKTY-", nullptr },
        // libdiscid's own test disc.
        { "libdiscid",
            tocFromAddresses(1,
                { 150, 9700, 25887, 39297, 53795, 63735, 77517, 94877, 107270, 123552, 135522, 148422, 161197, 174790,
                    192022, 205545, 218010, 228700, 239590, 255470, 266932, 288750 },
                303602),
            "xUp1F2NkfP8s8jaeFn_Av3jNEI4-", "370fce16" },
    };
    for (const Case& c : cases) {
        // Names the failing case in any expectation message raised in this iteration.
        SCOPED_TRACE(c.name);
        const DiscIds ids = discIds(c.toc);
        EXPECT_EQ(ids.musicBrainz, QString::fromLatin1(c.musicBrainz));
        if (c.cddb) {
            // hex8 formats the 32-bit CDDB value as eight hex digits, the form the published
            // tables use.
            EXPECT_EQ(hex8(ids.cddb), QString::fromLatin1(c.cddb));
        }
    }
}

TEST(DiscIds, AccurateRipAndCueToolsIdentitiesOfAFourTrackDisc)
{
    // A four-track audio disc, checked against one fixed set of AccurateRip and CueTools values.
    const DiscIds ids = discIds(tocFromAddresses(1, { 150, 11563, 25174, 45863 }, 55370));
    EXPECT_EQ(ids.accurateRip(), QStringLiteral("004-0002189a-00087f33-1f02e004"));
    EXPECT_EQ(ids.accurateRipPath(), QStringLiteral("accuraterip/a/9/8/dBAR-004-0002189a-00087f33-1f02e004.bin"));
    EXPECT_EQ(ids.ctdb, QStringLiteral("VukMWWItblELRM.CEFpXxw0FlME-"));
    // The header is compared byte for byte with the expected hex string.
    EXPECT_EQ(ids.accurateRipHeader(),
        QByteArray::fromHex("049a1802"
                            "00337f08"
                            "0004e0021f"));
}

TEST(DiscIds, ADataTrackAtTheEndMovesTheLeadoutForTheAudioIdentities)
{
    // Thirteen audio tracks and a data track after the session gap.
    const QList<int> audio
        = { 150, 15197, 30947, 46145, 60547, 79092, 94757, 108545, 125532, 146267, 163055, 177547, 194932 };
    QList<int> all = audio;
    // The data track starts a session gap after the audio's end, so its stored offset is 220352 +
    // sessionGapSectors. The audio-only table below ends at 220352, so it is the disc these audio
    // identities should match.
    all.append(220352 + leadInSectors + sessionGapSectors);
    // Only the last entry is marked as data, the thirteen before it as audio.
    QList<bool> kinds(audio.size(), true);
    kinds.append(false);
    const CDToc extra = tocFromAddresses(1, all, 332850 + leadInSectors, kinds);
    const CDToc audioOnly = tocFromAddresses(1, audio, 220352 + leadInSectors);

    const DiscIds withData = discIds(extra);
    const DiscIds plain = discIds(audioOnly);
    EXPECT_EQ(withData.musicBrainz, plain.musicBrainz);
    EXPECT_EQ(withData.ctdb, plain.ctdb);
    EXPECT_EQ(withData.accurateRipTracks, 13);
    // The CDDB identity counts every track and the real lead-out.
    EXPECT_EQ(withData.cddb & 0xff, 14u);
    // The CDDB value differs because it counts fourteen tracks and the lead-out at 332850, not
    // 220352.
    EXPECT_NE(withData.cddb, plain.cddb);
}

TEST(DiscIds, AFirstTrackNumberedThreeKeepsItsNumbersAndItsCddbIdentity)
{
    const CDToc third = tocFromAddresses(3, { 150, 375 }, 600);
    const DiscIds ids = discIds(third);
    // Still a full 28-character MusicBrainz identity even though numbering starts at 3.
    EXPECT_EQ(ids.musicBrainz.size(), 28);
    // Same offsets numbered from 1 give a different identity, so the track numbers enter the
    // MusicBrainz value.
    EXPECT_NE(ids.musicBrainz, discIds(tocFromAddresses(1, { 150, 375 }, 600)).musicBrainz);
    // Two tracks, 8 − 2 = 6 seconds, digit sums 2 + 5 = 7.
    EXPECT_EQ(hex8(ids.cddb), QStringLiteral("07000602"));
}

} // namespace
} // namespace lyrio
