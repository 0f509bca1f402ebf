/*
 * Tests of the playback engine, driven through the fixture's Player with fake file players and a
 * fake decoder. Each test issues Player commands such as play, next, previous, toggle, select,
 * seek and tick, calls settle() to wait until loading ends and queued events have run, and then
 * checks the queue, history, current track, alert and what the FakeFilePlayer was asked to do.
 * players.count() counts every file player created, so it shows whether a command opened a new
 * player or reused the current one. audio().finish() stands for the platform's end report, which
 * reaches the engine through the event loop, so processEvents() follows it.
 */
#include "enginefixture.h"

using namespace lyrio;
using namespace lyrio::test;

using Engine = EngineFixture;

TEST_F(Engine, PlayMakesTheListTheQueueAndStartsTheTrackInItsOwnTask)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.m4a"), QStringLiteral("c.wav")});
    // A history set beforehand shows that play clears it.
    player().history = {2};
    player().play(tracks[1], tracks);
    // Before settle() the current track, queue and index are already set, but no platform player
    // exists yet, because the start runs as a separate task.
    EXPECT_TRUE(player().loading());
    EXPECT_EQ(currentTitle(), (tracks[1]).title());
    EXPECT_DOUBLE_EQ(player().duration(), 60); // the tag's, until the player knows better
    EXPECT_FALSE(player().audio);
    EXPECT_EQ(titlesOf(player().queue), titlesOf(tracks));
    EXPECT_EQ(player().queueIndex, 1);
    EXPECT_TRUE(player().history.isEmpty());

    settle();
    ASSERT_TRUE(player().audio);
    EXPECT_EQ(audio().url, tracks[1].url());
    EXPECT_FLOAT_EQ(audio().volume, 0.8F);
    EXPECT_TRUE(player().playing());
    // After the start, the duration comes from the player, which is the factory's default of 100,
    // and no longer from the tag.
    EXPECT_DOUBLE_EQ(player().duration(), 100);
    EXPECT_TRUE(player().transportShowsPause());
}

TEST_F(Engine, NextAndPreviousWalkTheQueueAndTheHistory)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
    playAndSettle(tracks[0], tracks);
    player().next();
    settle();
    player().next();
    settle();
    EXPECT_EQ(currentTitle(), (tracks[2]).title());
    EXPECT_EQ(player().history, (QList<int>{0, 1}));
    player().previous();
    settle();
    EXPECT_EQ(currentTitle(), (tracks[1]).title());
    EXPECT_EQ(player().history, QList<int>{0});
    player().previous();
    settle();
    player().previous(); // the first track, no history: starts it again
    settle();
    EXPECT_EQ(currentTitle(), (tracks[0]).title());
    EXPECT_EQ(player().queueIndex, 0);
    // Six players for six starts (a, b, c, back to b, back to a, and a again): restarting the
    // first track with no history also opens a new player.
    EXPECT_EQ(players.count(), 6);
}

TEST_F(Engine, PreviousRestartsAfterThreeSecondsAndGoesBackUntilThen)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    // The boundary is inclusive. At exactly 3 s previous goes back and opens a new player; at 3.01
    // s it rewinds the same player to 0.
    for (const auto& [elapsed, goesBack] : {std::pair{3.0, true}, std::pair{3.01, false}}) {
        SCOPED_TRACE(elapsed);
        playAndSettle(tracks[1], tracks);
        const qsizetype created = players.count();
        audio().time = elapsed;
        // tick() copies the fake's time into elapsed, which previous() then reads.
        player().tick();
        player().previous();
        settle();
        EXPECT_EQ(currentTitle(), (goesBack ? tracks[0] : tracks[1]).title());
        EXPECT_EQ(players.count(), goesBack ? created + 1 : created);
        EXPECT_DOUBLE_EQ(audio().time, 0);
        EXPECT_DOUBLE_EQ(player().elapsed(), 0);
    }
}

TEST_F(Engine, TheEndOfTheQueueLeavesTheLastTrackFinishedAndThePlayCommandRestartsIt)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    playAndSettle(tracks[1], tracks);
    // At the end of the queue without repeat, next neither opens a player nor stops the current
    // one.
    player().next(); // at the end: changes nothing
    EXPECT_EQ(players.count(), 1);
    EXPECT_TRUE(audio().playing);

    audio().finish(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentTitle(), (tracks[1]).title());
    ASSERT_TRUE(player().audio);
    EXPECT_FALSE(player().playing());
    // The finished track stays current, with elapsed at the fake duration of 100.
    EXPECT_DOUBLE_EQ(player().elapsed(), 100);

    player().toggle();
    // The play command restarts the finished player in place rather than opening a new one.
    EXPECT_EQ(players.count(), 1);
    EXPECT_TRUE(player().playing());
    EXPECT_DOUBLE_EQ(audio().time, 0);
    EXPECT_DOUBLE_EQ(player().elapsed(), 0);
}

TEST_F(Engine, RepeatAllWrapsFromTheLastTrackToTheFirst)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    player().setRepeatAll(true);
    playAndSettle(tracks[1], tracks);
    audio().finish(true);
    QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(currentTitle(), (tracks[0]).title());
    // The history records index 1, the track that finished before the wrap.
    EXPECT_EQ(player().history, QList<int>{1});
    EXPECT_TRUE(player().playing());
}

TEST_F(Engine, ShuffleAlwaysPicksAnotherTrackAndOneTrackFollowsRepeat)
{
    const auto two = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    player().setShuffle(true);
    playAndSettle(two[0], two);
    // With two tracks and shuffle on, each next must pick the other one, so the titles alternate
    // b, a, b, and so on (two[i % 2]).
    for (int i = 1; i <= 6; ++i) {
        player().next();
        settle();
        EXPECT_EQ(currentTitle(), (two[i % 2]).title());
    }

    const auto one = list({QStringLiteral("a.mp3")});
    playAndSettle(one[0], one);
    const qsizetype created = players.count();
    // With a single track, shuffle alone has nothing else to pick, so no player is opened. With
    // repeat on, next restarts that track in a new player.
    player().next();
    EXPECT_EQ(players.count(), created);
    player().setRepeatAll(true);
    player().next();
    settle();
    EXPECT_EQ(players.count(), created + 1);
    EXPECT_EQ(currentTitle(), (one[0]).title());
}

TEST_F(Engine, ATrackPlayedOutsideItsListStartsAtTheTopOfTheList)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    playAndSettle(track(QStringLiteral("x.mp3")), tracks);
    // x.mp3 is not in the list, so the queue index is 0 and next goes to b.mp3.
    EXPECT_EQ(player().queueIndex, 0);
    player().next();
    settle();
    EXPECT_EQ(currentTitle(), (tracks[1]).title());
}

TEST_F(Engine, SelectingAndThePlayCommand)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    const auto other = list({QStringLiteral("c.mp3"), QStringLiteral("d.mp3")});
    playAndSettle(tracks[0], tracks);
    // This history is expected to be cleared once a track from another list starts.
    player().history = {1};

    // The playing track: nothing is selected and the command pauses it.
    player().select(tracks[0], tracks);
    EXPECT_FALSE(player().selected());
    EXPECT_TRUE(player().selectionQueue.isEmpty());
    player().toggle();
    EXPECT_FALSE(player().playing());
    EXPECT_FALSE(audio().playing);
    EXPECT_DOUBLE_EQ(player().elapsed(), audio().time);
    player().toggle();
    EXPECT_TRUE(player().playing());

    // Another track: the command starts it with its list.
    player().select(other[1], other);
    EXPECT_EQ(selectedTitle(), (other[1]).title());
    EXPECT_EQ(titlesOf(player().selectionQueue), titlesOf(other));
    EXPECT_FALSE(player().transportShowsPause());
    player().toggle();
    settle();
    EXPECT_EQ(currentTitle(), (other[1]).title());
    EXPECT_EQ(titlesOf(player().queue), titlesOf(other));
    EXPECT_EQ(player().queueIndex, 1);
    EXPECT_TRUE(player().history.isEmpty());
    EXPECT_FALSE(player().selected());
    EXPECT_TRUE(player().selectionQueue.isEmpty());
}

TEST_F(Engine, ActivatingTheCurrentTrackPausesAndResumesIt)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    player().activateTrack(tracks[0], tracks);
    settle();
    player().select(tracks[1], tracks);
    player().activateTrack(tracks[0], tracks);
    EXPECT_FALSE(player().playing());
    EXPECT_FALSE(player().selected());
    player().toggleCurrentTrack();
    EXPECT_TRUE(player().playing());
    player().activateTrack(tracks[1], tracks);
    settle();
    EXPECT_EQ(currentTitle(), (tracks[1]).title());
    // Two players in all: pausing and resuming the current track through activateTrack and
    // toggleCurrentTrack reuses its player.
    EXPECT_EQ(players.count(), 2);
}

TEST_F(Engine, SeekStaysWithinTheTrack)
{
    player().seek(10); // no platform player: nothing happens
    EXPECT_DOUBLE_EQ(player().elapsed(), 0);
    playAndSettle(track(QStringLiteral("a.mp3")), {});
    // Targets are clamped to the range from 0 to the duration of 100: -5 gives 0 and 500 gives
    // 100.
    for (const auto& [target, expected] : {std::pair{-5.0, 0.0}, std::pair{42.5, 42.5}, std::pair{500.0, 100.0}}) {
        player().seek(target);
        EXPECT_DOUBLE_EQ(player().elapsed(), expected);
        EXPECT_DOUBLE_EQ(audio().time, expected);
    }
}

TEST_F(Engine, TickCopiesThePositionOnlyWhilePlaying)
{
    playAndSettle(track(QStringLiteral("a.mp3")), {});
    audio().time = 12.25;
    player().tick();
    EXPECT_DOUBLE_EQ(player().elapsed(), 12.25);
    // While paused, tick leaves elapsed at the last copied time.
    player().toggle();
    audio().time = 20;
    player().tick();
    EXPECT_DOUBLE_EQ(player().elapsed(), 12.25);
}

TEST_F(Engine, ThePlayCommandWithNothingCurrentPlaysTheFirstVisibleTrack)
{
    // With nothing current and an empty library, the play command opens no player.
    player().toggle();
    EXPECT_FALSE(player().current());
    EXPECT_EQ(players.count(), 0);

    player().setLibrary(list({QStringLiteral("b.mp3"), QStringLiteral("a.mp3")}));
    player().toggle();
    settle();
    // a.mp3 plays although b.mp3 was given first, so the first visible track follows the visible
    // order, not the order of the list passed in.
    EXPECT_EQ(currentTitle(), (track(QStringLiteral("a.mp3"))).title());
    EXPECT_EQ(titlesOf(player().queue), titlesOf(player().tracks().toList()));
}

TEST_F(Engine, FailedStartsSayWhyAndThePlayCommandRetries)
{
    const Track unreadable = track(QStringLiteral("unreadable.mp3"));
    const Track silent = track(QStringLiteral("silent.mp3"));
    const Track undecodable = track(QStringLiteral("undecodable.ogg"));
    // Three routes to failure: the factory throws a FileError carrying this description, the
    // silent file's play() returns false, and the .ogg file goes through the decoder, which
    // throws.
    players.openFailures.insert(unreadable.url(), QStringLiteral("The file is damaged."));
    players.silentFiles.append(silent.url());
    decoder.fails = true;
    const std::pair<Track, QString> cases[] = {
        {unreadable, QStringLiteral("Couldn’t play unreadable.mp3. The file is damaged.")},
        {silent, QStringLiteral("Couldn’t play silent.mp3. The audio output could not start.")},
        {undecodable, QStringLiteral("Couldn’t play undecodable.ogg. The audio could not be decoded.")},
    };
    for (const auto& [failing, message] : cases) {
        SCOPED_TRACE(failing.path().toStdString());
        player().setAlert(std::nullopt);
        playAndSettle(failing, {failing});
        // The alert joins a sentence naming the file with the reason for the failure.
        EXPECT_EQ(player().alert(), message);
        EXPECT_EQ(currentTitle(), (failing).title());
        EXPECT_FALSE(player().audio);
        EXPECT_FALSE(player().playing());
        EXPECT_FALSE(player().temporaryFile);

        // Each attempt either decodes (and fails there) or opens the file.
        const int attempts = decoder.calls() + players.opens;
        // Because a failed start leaves the track current, the play command tries that same track
        // again and makes exactly one more decode or open.
        player().toggle(); // tries the same track again
        EXPECT_TRUE(player().loading());
        settle();
        EXPECT_EQ(currentTitle(), failing.title());
        EXPECT_EQ(decoder.calls() + players.opens, attempts + 1);
    }
    for (const QString& path : decoder.produced())
        EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Engine, ResumingWithoutOutputSaysSo)
{
    playAndSettle(track(QStringLiteral("a.mp3")), {});
    // Pauses first, so that the second toggle is a resume, which the fake then refuses.
    player().toggle();
    audio().playSucceeds = false;
    player().toggle();
    EXPECT_EQ(player().alert(), QStringLiteral("The audio output could not start."));
    EXPECT_FALSE(player().playing());
}

TEST_F(Engine, AnUnsuccessfulEndSaysSoAndDoesNotAdvance)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    playAndSettle(tracks[0], tracks);
    // An unsuccessful end reports a decoding failure and stays on the track, with elapsed at the
    // end.
    audio().finish(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(player().alert(), QStringLiteral("The audio could not be decoded."));
    EXPECT_EQ(currentTitle(), (tracks[0]).title());
    EXPECT_EQ(player().queueIndex, 0);
    EXPECT_FALSE(player().playing());
    EXPECT_DOUBLE_EQ(player().elapsed(), 100);
}

TEST_F(Engine, TheEndOfAReplacedPlayerIsIgnored)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
    playAndSettle(tracks[0], tracks);
    // The end is queued for the main thread, so the engine handles it only after play(tracks[2])
    // has replaced this player, and it must not advance from c.mp3.
    audio().finish(true); // queued for the main thread
    player().play(tracks[2], tracks);
    settle(); // the new player may well take the old one's address
    EXPECT_EQ(currentTitle(), (tracks[2]).title());
    EXPECT_TRUE(player().playing());
    // Two players only: the stale end neither advanced the queue nor started another track.
    EXPECT_EQ(players.count(), 2);
}

TEST_F(Engine, VolumeAppliesAtOnceAndToEveryNewPlayer)
{
    // A volume set before any player exists is kept and given to the first player created. Later
    // changes reach the current player at once.
    player().setVolume(0.25);
    EXPECT_EQ(players.count(), 0);
    playAndSettle(track(QStringLiteral("a.mp3")), {});
    EXPECT_FLOAT_EQ(audio().volume, 0.25F);
    player().setVolume(0.5);
    EXPECT_FLOAT_EQ(audio().volume, 0.5F);
}
