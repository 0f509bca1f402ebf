/*
 * Checks the pure MPRIS value helpers: the metadata map built from TrackFacts, track ids, playback
 * and loop status, and the plans for relative seeks, absolute positions and jump detection. Each
 * test feeds plain values and compares the result, so no player or bus is involved.
 */
#include "desktop/mprisvalues.h"

#include <QDBusArgument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lyrio;
using namespace lyrio::mpris;

namespace {

// The space and '#' in this path exercise percent-encoding, and its final digit is all that
// separates it from the other file in the track-id test.
const QUrl song = QUrl::fromLocalFile(QStringLiteral("/home/u/Music/Lyrio/Kind of Blue/Miles Davis/b c#1.mp3"));

// Fixed facts for one track, with only the artwork varying; 215.5 is the length in seconds.
TrackFacts facts(QUrl artwork = {})
{
    return {song, QStringLiteral("Blue in Green"), QStringLiteral("Miles Davis"), QStringLiteral("Kind of Blue"),
            215.5, std::move(artwork)};
}

} // namespace

TEST(MprisMetadata, CarriesEachFieldWithTheTypeClientsExpect)
{
    const QUrl art = QUrl::fromLocalFile(QStringLiteral("/home/u/.cache/Lyrio/Artwork/ab cd"));
    const QVariantMap map = metadata(facts(art));

    const QVariant id = map.value(QStringLiteral("mpris:trackid"));
    ASSERT_EQ(id.metaType(), QMetaType::fromType<QDBusObjectPath>());
    EXPECT_EQ(id.value<QDBusObjectPath>().path(), trackId(song).path());
    const QVariant length = map.value(QStringLiteral("mpris:length"));
    ASSERT_EQ(length.metaType(), QMetaType::fromType<qlonglong>());
    // 215.5 s becomes 215'500'000 µs, held as a 64-bit integer.
    EXPECT_EQ(length.toLongLong(), 215'500'000);
    const QVariant artist = map.value(QStringLiteral("xesam:artist"));
    // The artist is sent as a string list, even for a single name.
    ASSERT_EQ(artist.metaType(), QMetaType::fromType<QStringList>());
    EXPECT_EQ(artist.toStringList(), QStringList{QStringLiteral("Miles Davis")});
    EXPECT_EQ(map.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Blue in Green"));
    EXPECT_EQ(map.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Kind of Blue"));
    // Percent-encoded, so a client can take the URL apart again.
    EXPECT_EQ(map.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("file:///home/u/Music/Lyrio/Kind%20of%20Blue/Miles%20Davis/b%20c%231.mp3"));
    EXPECT_EQ(map.value(QStringLiteral("mpris:artUrl")).toString(),
              QStringLiteral("file:///home/u/.cache/Lyrio/Artwork/ab%20cd"));
    // Decoding the URL again gives back the original path, space and '#' included.
    EXPECT_EQ(QUrl(map.value(QStringLiteral("xesam:url")).toString()).toLocalFile(), song.toLocalFile());
}

TEST(MprisMetadata, LeavesOutTheArtworkWhenThereIsNoneAndHasOnlyTheNoTrackIdWithoutATrack)
{
    EXPECT_FALSE(metadata(facts()).contains(QStringLiteral("mpris:artUrl")));
    const QVariantMap none = metadata(std::nullopt);
    // Without a track, the map holds the trackid key alone, set to the MPRIS NoTrack path.
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

TEST(MprisTrackId, IsAValidPathOutsideMprisThatIsStableAndDiffersPerTrack)
{
    // D-Bus object path form: one or more segments of letters, digits and underscores, each after
    // a slash.
    const QRegularExpression objectPath(QStringLiteral("^(/[A-Za-z0-9_]+)+$"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/home/u/Music/Lyrio/Kind of Blue/Miles Davis/b c#2.mp3"));
    const QString id = trackId(song).path();
    EXPECT_TRUE(objectPath.match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(id.startsWith(QStringLiteral("/org/lyrio/Lyrio/track/")));
    // Rebuilding the URL from its string gives the same id, so the id follows the file and not the
    // QUrl object.
    EXPECT_EQ(id, trackId(QUrl(song.toString())).path());
    EXPECT_NE(id, trackId(other).path());
}

TEST(MprisStatus, FollowsTheEngine)
{
    struct Case {
        const char* name;
        StatusFacts facts;
        const char* status;
    };
    // A start still loading already counts as Playing, while a current track with neither audio
    // nor loading (a failed start) reads Stopped; audio that is not playing reads Paused unless it
    // is at its end or was stopped.
    const Case cases[] = {
        {"nothing current", {}, "Stopped"},
        {"playing", {.hasCurrent = true, .playing = true, .hasAudio = true}, "Playing"},
        {"starting", {.hasCurrent = true, .loading = true}, "Playing"},
        {"paused", {.hasCurrent = true, .hasAudio = true}, "Paused"},
        {"failed start", {.hasCurrent = true}, "Stopped"},
        {"played to the end", {.hasCurrent = true, .hasAudio = true, .atEnd = true}, "Stopped"},
        {"stopped by a client", {.hasCurrent = true, .hasAudio = true, .stopped = true}, "Stopped"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playbackStatus(c.facts), QString::fromLatin1(c.status)) << c.name;
}

TEST(MprisLoopStatus, IsPlaylistOnlyWhileRepeatAllIsOnAndRefusesTrack)
{
    EXPECT_EQ(loopStatus(true), QStringLiteral("Playlist"));
    EXPECT_EQ(loopStatus(false), QStringLiteral("None"));
    struct Case {
        const char* status;
        LoopRequest::Outcome outcome;
        bool repeatAll;
    };
    // Parsing is case-sensitive: lower-case playlist and the empty string are invalid, while Track
    // is known but unsupported; repeatAll is checked only for accepted requests.
    const Case cases[] = {
        {"Playlist", LoopRequest::Outcome::accepted, true},
        {"None", LoopRequest::Outcome::accepted, false},
        {"Track", LoopRequest::Outcome::unsupported, false},
        {"playlist", LoopRequest::Outcome::invalid, false},
        {"", LoopRequest::Outcome::invalid, false},
    };
    for (const Case& c : cases) {
        const LoopRequest request = parseLoopStatus(QString::fromLatin1(c.status));
        EXPECT_EQ(request.outcome, c.outcome) << c.status;
        if (request.outcome == LoopRequest::Outcome::accepted) {
            EXPECT_EQ(request.repeatAll, c.repeatAll) << c.status;
        }
    }
}

TEST(MprisSeek, StaysWithinTheTrackAndGoesToTheNextPastItsEnd)
{
    struct Case {
        double elapsed;
        qlonglong offset;
        SeekPlan::Action action;
        double position;
    };
    // With 10 s elapsed in a 60 s track, 10 + 50 = 60 s is still a seek to the very end, one
    // microsecond more goes to the next track, and 10 − 60 clamps to 0.
    const Case cases[] = {
        {10, 5'000'000, SeekPlan::Action::seek, 15},
        {10, -4'500'000, SeekPlan::Action::seek, 5.5},
        {10, -60'000'000, SeekPlan::Action::seek, 0},
        {10, 50'000'000, SeekPlan::Action::seek, 60},
        {10, 50'000'001, SeekPlan::Action::next, 0},
    };
    for (const Case& c : cases) {
        const SeekPlan plan = planSeek(c.elapsed, c.offset, 60);
        EXPECT_EQ(plan.action, c.action) << c.offset;
        if (c.action == SeekPlan::Action::seek) {
            EXPECT_DOUBLE_EQ(plan.position, c.position) << c.offset;
        }
    }
}

TEST(MprisSetPosition, IgnoresAStaleTrackIdAndPositionsOutsideTheTrack)
{
    const QDBusObjectPath current = trackId(song);
    const QDBusObjectPath stale = trackId(QUrl::fromLocalFile(QStringLiteral("/other.mp3")));
    // Exactly 60 s is accepted; −1 µs, one microsecond past 60 s, a stale id or no current track
    // all give nullopt.
    EXPECT_EQ(planSetPosition(current, current, 30'000'000, 60), std::optional(30.0));
    EXPECT_EQ(planSetPosition(current, current, 60'000'000, 60), std::optional(60.0));
    EXPECT_EQ(planSetPosition(current, stale, 30'000'000, 60), std::nullopt);
    EXPECT_EQ(planSetPosition(std::nullopt, current, 30'000'000, 60), std::nullopt);
    EXPECT_EQ(planSetPosition(current, current, -1, 60), std::nullopt);
    EXPECT_EQ(planSetPosition(current, current, 60'000'001, 60), std::nullopt);
}

TEST(MprisPosition, TellsAJumpFromTheDriftOfSampling)
{
    // Drifts of 0.4 s ahead and 0.9 s back count as sampling noise; moving from 10 s to 30 s, or
    // back to 0, counts as a jump.
    EXPECT_FALSE(isJump(10, 10.4));
    EXPECT_FALSE(isJump(10, 9.1));
    EXPECT_TRUE(isJump(10, 30));
    EXPECT_TRUE(isJump(10, 0));
}
