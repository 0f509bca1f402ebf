/*
 * Tests that DiscSource reads the same table of contents from cue, toc and nrg images, and that
 * ripDisc reproduces pinned per-track CRC32, AccurateRip and whole-disc CTDB values. Each test
 * builds a fresh DiscSource from a fixture and rips it through the local rip helper. The offset
 * tests read shifted images at their true offset and at one off either side. The fault tests
 * install a seeded read hook from readfaults.h before ripping, aimed at sector 500 (inside track
 * 2), and check which faults the rip mends and which it reports.
 */
#include "readfaults.h"

#include "cdimport/discrip.h"
#include "cdimport/discsource.h"
#include "testenvironment.h"

#include <gtest/gtest.h>

namespace lyrio {
namespace {

using test::fixture;

// Per track of disc.cue: CRC32, AccurateRip v1 and v2, pinned from an
// independent reckoning (tests/fixtures/accuraterip-reference.py).
struct Pinned {
    quint32 crc, v1, v2;
};
// Indexed by track position, so pinned[i] is compared with disc.tracks[i] for the three tracks of
// the fixtures.
const Pinned pinned[] = {
    { 0x72269a64, 0xb3be02ad, 0x87971e8a },
    { 0x386c0522, 0x64113e7d, 0x68fd1003 },
    { 0xc5126694, 0xcbcbd4d0, 0xc5004f74 },
};
// Compared with disc.ctdbCrc, which the hard-error test expects to be empty once a track fails.
constexpr quint32 pinnedCtdbCrc = 0xcd79afb8;

// Rips with default settings and empty values for the remaining arguments. Callers pass settings
// as three-value lists whose first value is the read offset.
DiscRip rip(DiscSource& source, RipSettings settings = {})
{
    return ripDisc(source, settings, {}, {}, {});
}

TEST(DiscSource, ImagesGiveTheirTableOfContents)
{
    // All three image forms must yield the same layout: leadout 900, tracks starting at 75, 450
    // and 675, with sector 500 falling in track 2.
    for (const char* name : { "disc.cue", "disc.toc", "disc.nrg" }) {
        SCOPED_TRACE(name);
        DiscSource source(fixture(QString::fromLatin1(name)));
        const CDToc& toc = source.toc();
        EXPECT_EQ(toc.first, 1);
        EXPECT_EQ(toc.last, 3);
        EXPECT_EQ(toc.leadout, 900);
        EXPECT_EQ(toc.mcn, QStringLiteral("0123456789012"));
        ASSERT_EQ(toc.tracks.size(), 3);
        EXPECT_EQ(toc.tracks[0].start, 75);
        // Track 1 starts at 75 yet records a pregap of 0, while track 3 records none at all
        // (nullopt), so the two cases stay distinct.
        EXPECT_EQ(toc.tracks[0].pregap, 0) << "hidden audio before track 1";
        EXPECT_EQ(toc.tracks[1].start, 450);
        EXPECT_EQ(toc.tracks[1].pregap, 375);
        EXPECT_EQ(toc.tracks[2].start, 675);
        EXPECT_EQ(toc.tracks[2].pregap, std::nullopt);
        EXPECT_EQ(toc.tracks[1].isrc, QStringLiteral("GBLYR2600002"));
        EXPECT_TRUE(toc.tracks[2].audio);
    }
    // Title and CD-Text track titles are checked only on the cue form. The nrg comparison then
    // requires the whole TOC to match it.
    DiscSource cue(fixture(QStringLiteral("disc.cue")));
    EXPECT_EQ(cue.toc().title, QStringLiteral("Generated Disc"));
    EXPECT_EQ(cue.toc().tracks[2].title, QStringLiteral("Tone 3"));
    // Nero's form carries everything the cue sheet does: ISRCs, MCN, CD-Text.
    EXPECT_EQ(DiscSource(fixture(QStringLiteral("disc.nrg"))).toc(), cue.toc());

    // The TOC keeps the disc's own numbering: first is 3 and the last track is number 4, not
    // renumbered from 1.
    DiscSource third(fixture(QStringLiteral("third.cue")));
    EXPECT_EQ(third.toc().first, 3);
    EXPECT_EQ(third.toc().tracks.last().number, 4);

    DiscSource extra(fixture(QStringLiteral("extra.cue")));
    ASSERT_EQ(extra.toc().tracks.size(), 3);
    // The third track of extra.cue is data, so audioTracks() filters it out and leaves 2.
    EXPECT_FALSE(extra.toc().tracks[2].audio);
    EXPECT_EQ(extra.toc().audioTracks().size(), 2);
}

TEST(DiscSource, WhatCannotBeOpenedIsAClearError)
{
    // Failure surfaces as a DiscError from the constructor, not as an empty TOC.
    EXPECT_THROW(DiscSource(test::home() + QStringLiteral("/missing.cue")), DiscError);
}

TEST(DiscRip, TestAndCopyAgreeWithThePinnedChecksums)
{
    for (const char* name : { "disc.cue", "disc.toc", "disc.nrg" }) {
        SCOPED_TRACE(name);
        DiscSource source(fixture(QString::fromLatin1(name)));
        const DiscRip disc = rip(source);
        ASSERT_EQ(disc.tracks.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const TrackRip& track = disc.tracks[i];
            EXPECT_TRUE(track.good()) << i;
            EXPECT_EQ(track.rereads, 0);
            EXPECT_EQ(track.crcTest, pinned[i].crc) << i;
            EXPECT_EQ(track.crcCopy, pinned[i].crc) << i;
            EXPECT_EQ(track.accurateRipV1, pinned[i].v1) << i;
            EXPECT_EQ(track.accurateRipV2, pinned[i].v2) << i;
        }
        EXPECT_EQ(disc.ctdbCrc, pinnedCtdbCrc);
    }
}

TEST(DiscRip, ShiftedReadsVerifyOnlyWithTheirOffset)
{
    // Each offset has its own fixture image, shifted by that amount.
    for (const int offset : { 30, -48, 667 }) {
        SCOPED_TRACE(offset);
        DiscSource source(
            fixture(QStringLiteral("offset%1.cue")
                        .arg(offset > 0 ? QLatin1Char('+') + QString::number(offset) : QString::number(offset))));
        // Reads at the true offset and one off either side. Only the exact offset may reproduce
        // the pinned AccurateRip values, so a miss of one must be caught.
        for (const int error : { 0, -1, 1 }) {
            const DiscRip disc = rip(source, { offset + error, 20, 3 });
            for (int i = 0; i < 3; ++i) {
                const bool matches
                    = disc.tracks[i].accurateRipV1 == pinned[i].v1 && disc.tracks[i].accurateRipV2 == pinned[i].v2;
                EXPECT_EQ(matches, error == 0) << "track " << i + 1 << " read at " << offset + error;
            }
        }
    }
}

// Reads the disc with `fault` injected and expects the pinned copy.
void expectMended(test::ReadFault fault)
{
    DiscSource source(fixture(QStringLiteral("disc.cue")));
    // Sector 500 lies in track 2 (450 to 674), so tracks 1 and 3 read clean.
    test::injectReadFault(source, fault, 500);
    const DiscRip disc = rip(source);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(disc.tracks[i].good()) << i;
        EXPECT_EQ(disc.tracks[i].crcCopy, pinned[i].crc) << i;
    }
    // The mended copy also restores the whole-disc CTDB CRC.
    EXPECT_EQ(disc.ctdbCrc, pinnedCtdbCrc);
}

TEST(DiscRip, ParanoiaMendsJitter)
{
    expectMended(test::ReadFault::jitter);
}

TEST(DiscRip, ParanoiaMendsAFlipThatVariesBetweenReads)
{
    expectMended(test::ReadFault::varyingFlip);
}

TEST(DiscRip, TestAndCopyFlagAFlipThatRepeatsWithinARead)
{
    DiscSource source(fixture(QStringLiteral("disc.cue")));
    test::injectReadFault(source, test::ReadFault::stickyFlip, 500); // in track 2
    const DiscRip disc = rip(source);
    EXPECT_TRUE(disc.tracks[0].good());
    EXPECT_TRUE(disc.tracks[2].good());
    const TrackRip& flipped = disc.tracks[1];
    EXPECT_FALSE(flipped.consistent);
    // The flip lands elsewhere on each pass, so rereads never agree. The track ends with three
    // rereads and test and copy CRCs that differ.
    EXPECT_EQ(flipped.rereads, 3);
    EXPECT_NE(flipped.crcTest, flipped.crcCopy);
    EXPECT_NE(flipped.accurateRipV1, pinned[1].v1);
    EXPECT_NE(flipped.accurateRipV2, pinned[1].v2);
}

TEST(DiscRip, AHardReadErrorEndsAsThatTracksError)
{
    DiscSource source(fixture(QStringLiteral("disc.cue")));
    test::injectReadFault(source, test::ReadFault::hardError, 500);
    // Settings with offset 0. The unreadable sector must not stop the rip of tracks 1 and 3.
    const DiscRip disc = rip(source, { 0, 2, 3 });
    EXPECT_TRUE(disc.tracks[0].good());
    EXPECT_TRUE(disc.tracks[2].good());
    ASSERT_TRUE(disc.tracks[1].error);
    // The track's error text names the failing sector, 500.
    EXPECT_TRUE(disc.tracks[1].error->contains(QStringLiteral("500"))) << disc.tracks[1].error->toStdString();
    EXPECT_FALSE(disc.tracks[1].good());
    // One failed track leaves the whole-disc CTDB CRC empty.
    EXPECT_FALSE(disc.ctdbCrc);
}

} // namespace
} // namespace lyrio
