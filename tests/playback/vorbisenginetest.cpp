/*
 * Checks that an ".ogg" track plays from a file made by the fixture's decoder, and that this file
 * is deleted when the player moves on, stops, or loses its engine. A decode that was overtaken or
 * cancelled must leave no file either. The tests use decoder.hold() and release() to keep a decode
 * in flight while they act on the player. They then let queued work finish with waitFor or settle,
 * and read the player's temporaryFile, decodeTask and request members directly.
 */
#include "enginefixture.h"

using namespace lyrio;
using namespace lyrio::test;

using VorbisEngine = EngineFixture;

// The decoded file is both the player's temporaryFile and the url the audio was given. Moving to
// the next track removes the file and clears the temporary file and the decode task.
TEST_F(VorbisEngine, PlaysFromADecodedFileThatGoesWithTheTrack)
{
    const auto tracks = list({QStringLiteral("a.ogg"), QStringLiteral("b.mp3")});
    playAndSettle(tracks[0], tracks);
    // Exactly one decode happens: the "b.mp3" entry in the list does not cause one here.
    ASSERT_EQ(decoder.produced().size(), 1);
    const QString decoded = decoder.produced().first();
    ASSERT_TRUE(player().temporaryFile);
    EXPECT_EQ(player().temporaryFile->toLocalFile(), decoded);
    EXPECT_EQ(audio().url, *player().temporaryFile);
    EXPECT_TRUE(QFile::exists(decoded));

    player().next();
    EXPECT_FALSE(QFile::exists(decoded));
    EXPECT_FALSE(player().temporaryFile);
    EXPECT_FALSE(player().decodeTask);
}

// Holding the decoder keeps the first decode in flight. A second activation of the same track must
// leave the player loading and must not call the decoder again, which calls() still being 1 after
// the release shows.
TEST_F(VorbisEngine, ActivatingATrackThatIsDecodingDoesNotRestartIt)
{
    const auto tracks = list({QStringLiteral("a.ogg")});
    decoder.hold();
    player().activateTrack(tracks[0], tracks);
    ASSERT_TRUE(waitFor([&] { return decoder.calls() == 1; }));
    player().activateTrack(tracks[0], tracks);
    EXPECT_TRUE(player().loading());
    decoder.release();
    settle();
    EXPECT_EQ(decoder.calls(), 1);
    EXPECT_TRUE(player().playing());
}

TEST_F(VorbisEngine, AStartThatWasOvertakenOnlyDeletesItsFile)
{
    const auto tracks = list({QStringLiteral("a.ogg"), QStringLiteral("b.mp3")});
    decoder.hold();
    decoder.ignoresCancellation = true; // it finishes although cancelled
    player().activateTrack(tracks[0], tracks);
    // A copy of the token is kept because the next activation replaces decodeTask, and its
    // cancellation is checked afterwards.
    const CancellationToken firstDecode = *player().decodeTask;
    player().activateTrack(tracks[1], tracks);
    EXPECT_TRUE(firstDecode.isCancelled());
    settle();
    // The release comes after settle, so the cancelled decode ends only once b.mp3 already plays.
    // Its file must then be removed without touching the current track, the temporary file or the
    // alert.
    decoder.release();
    ASSERT_TRUE(waitFor([&] { return decoder.produced().size() == 1 && !QFile::exists(decoder.produced().first()); }));
    EXPECT_EQ(currentTitle(), (tracks[1]).title());
    EXPECT_TRUE(player().playing());
    EXPECT_FALSE(player().temporaryFile);
    EXPECT_FALSE(player().alert());
}

TEST_F(VorbisEngine, StoppingPlaybackReturnsToIdleAndDeletesTheFile)
{
    const auto tracks = list({QStringLiteral("a.ogg")});
    playAndSettle(tracks[0], tracks);
    const QString decoded = decoder.produced().first();
    // The request id is kept to show that stopPlayback issues a new one.
    const QUuid request = player().request;
    player().stopPlayback();
    EXPECT_NE(player().request, request);
    EXPECT_FALSE(player().audio);
    EXPECT_FALSE(player().current());
    EXPECT_FALSE(player().temporaryFile);
    EXPECT_FALSE(QFile::exists(decoded));
    EXPECT_DOUBLE_EQ(player().elapsed(), 0);
    EXPECT_DOUBLE_EQ(player().duration(), 0);
    EXPECT_FALSE(player().loading());
    EXPECT_FALSE(player().playing());

    // While decoding: the decode is cancelled and its start does nothing.
    decoder.hold();
    player().play(tracks[0], tracks);
    const CancellationToken decode = *player().decodeTask;
    player().stopPlayback();
    EXPECT_TRUE(decode.isCancelled());
    // Waits for the decode's pool and delivers queued events. produced() still being 1 afterwards
    // shows that the cancelled decode added no file.
    userInitiatedPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(player().current());
    EXPECT_FALSE(player().loading());
    EXPECT_FALSE(player().alert());
    EXPECT_EQ(decoder.produced().size(), 1);
}

TEST_F(VorbisEngine, TeardownCancelsTheDecodeAndDeletesTheFile)
{
    const auto tracks = list({QStringLiteral("a.ogg")});
    {
        // The player and engine live in a block, so leaving it destroys them. The engine's decode
        // function forwards to the fixture's decoder.
        Player other(QUrl(), defaults);
        PlaybackEngine otherEngine(other, players.factory(), [this](const QUrl& url, const CancellationToken& c) {
            return decoder(url, c);
        });
        other.play(tracks[0], tracks);
        ASSERT_TRUE(waitFor([&] { return !other.loading(); }));
        ASSERT_TRUE(other.temporaryFile);
    }
    ASSERT_EQ(decoder.produced().size(), 1);
    EXPECT_FALSE(QFile::exists(decoder.produced().first()));

    // A decode that finishes after the engine is gone leaves no file either.
    decoder.hold();
    decoder.ignoresCancellation = true;
    {
        Player other(QUrl(), defaults);
        PlaybackEngine otherEngine(other, players.factory(), [this](const QUrl& url, const CancellationToken& c) {
            return decoder(url, c);
        });
        other.play(tracks[0], tracks);
        // Lets the play start its decode before the block ends and the engine is destroyed.
        QCoreApplication::processEvents();
    }
    decoder.release();
    // A second produced file appears once the late decode ends, and it must not exist by then.
    ASSERT_TRUE(waitFor([&] { return decoder.produced().size() == 2 && !QFile::exists(decoder.produced().last()); }));
}
