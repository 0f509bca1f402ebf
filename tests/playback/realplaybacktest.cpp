// The engine on the real file player and Ogg Vorbis decoder, through the
// null output (which plays as fast as the files decode).
#include "../library/librarytestsupport.h"
#include "platform/decodingfileplayer.h"
#include "playback/playbackengine.h"
#include "testenvironment.h"
#include "waitfor.h"

#include <QFile>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// A track for a test fixture file, titled with the file name, so the titles collected in started
// can be compared with the file names.
Track fixtureTrack(const QString& name)
{
    return Track(QUrl::fromLocalFile(fixture(name)), name, unknownArtist, unknownAlbum, 2, nullptr);
}

// Runs the engine on real file players with the null output. Each time currentChanged fires with a
// track set, its title goes into started, so that list gives the order in which tracks began.
class RealPlayback : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        engine = std::make_unique<PlaybackEngine>(player(),
                                                  [](const QUrl& url) { return openNullAudioFilePlayer(url); });
        QObject::connect(&player(), &Player::currentChanged, [this] {
            if (player().current())
                started.append(player().current()->title());
        });
    }
    void TearDown() override
    {
        // The engine is released before the fixture tears down the Player it was built on.
        engine.reset();
        PlayerFixture::TearDown();
    }

    // The queue has run out: the last track is finished, nothing starts.
    [[nodiscard]] bool waitForTheEnd()
    {
        // audio stays set after the last track finishes, which tells a finished queue apart from
        // one that was stopped or never started.
        return waitFor([&] { return !player().loading() && !player().playing() && player().audio; });
    }

    std::unique_ptr<PlaybackEngine> engine;
    QStringList started;
};

} // namespace

TEST_F(RealPlayback, EveryFormatPlaysInQueueOrderToTheEnd)
{
    QList<Track> queue;
    QStringList names;
    // Ogg files by their stream: Opus and FLAC in .ogg and .oga play as
    // they are, Vorbis in .opus is decoded first.
    for (const char* name : {"tagged.mp3", "tagged.m4a", "alac.m4a", "tagged.wav", "tagged.aiff", "plain.aifc",
                             "tone.caf", "tagged.flac", "hires.flac", "tagged.opus", "opus-stream.ogg",
                             "flac-stream.oga", "vorbis-stream.opus", "tagged.ogg"}) {
        queue.append(fixtureTrack(QString::fromLatin1(name)));
        names.append(QString::fromLatin1(name));
    }
    player().play(queue.first(), queue);
    ASSERT_TRUE(waitForTheEnd());
    // Every format started exactly once and in queue order, so no file was skipped or failed.
    EXPECT_EQ(started, names);
    EXPECT_FALSE(player().alert());
    EXPECT_EQ(player().queueIndex, queue.size() - 1);
    // At the end the position sits at the full length, about 2 s give or take 0.06.
    EXPECT_DOUBLE_EQ(player().elapsed(), player().duration());
    EXPECT_NEAR(player().duration(), 2.0, 0.06);
    ASSERT_TRUE(player().temporaryFile); // the last track was decoded first
    const QString decoded = player().temporaryFile->toLocalFile();
    EXPECT_TRUE(QFile::exists(decoded));

    // Back into the finished track and on from there.
    player().seek(1.5);
    // Seeking a finished track moves its position to 1.5 s at once.
    EXPECT_DOUBLE_EQ(player().audio->currentTime(), 1.5);
    // Resuming plays the last track to its end again. started does not grow, so the end of the
    // queue starts nothing new.
    player().toggle();
    EXPECT_TRUE(player().playing());
    ASSERT_TRUE(waitForTheEnd());
    EXPECT_EQ(started.size(), names.size());
    EXPECT_NEAR(player().audio->currentTime(), 2.0, 0.06);

    player().stopPlayback();
    // Stopping deletes the temporary decoded file of the last track.
    EXPECT_FALSE(QFile::exists(decoded));
}

TEST_F(RealPlayback, RepeatAndShuffleKeepPlaying)
{
    const QList<Track> queue{fixtureTrack(QStringLiteral("tagged.mp3")), fixtureTrack(QStringLiteral("plain.mp3")),
                             fixtureTrack(QStringLiteral("tagged.wav"))};
    player().setRepeatAll(true);
    player().play(queue.first(), queue);
    // With repeat-all on, the three tracks wrap back to the first, giving a, b, c, a, b for the
    // first five starts.
    ASSERT_TRUE(waitFor([&] { return started.size() >= 5; }));
    EXPECT_EQ(started.mid(0, 5), (QStringList{QStringLiteral("tagged.mp3"), QStringLiteral("plain.mp3"),
                                              QStringLiteral("tagged.wav"), QStringLiteral("tagged.mp3"),
                                              QStringLiteral("plain.mp3")}));
    player().setShuffle(true);
    ASSERT_TRUE(waitFor([&] { return started.size() >= 20; }));
    player().stopPlayback();
    // From the fifth start on, shuffle never starts the same track twice in a row.
    for (qsizetype i = 5; i < started.size(); ++i)
        EXPECT_NE(started[i], started[i - 1]);
    EXPECT_FALSE(player().alert());
}

TEST_F(RealPlayback, FilesThatDoNotPlaySayWhy)
{
    // started says whether the failing file got a player at all. garbage.mp3 fails to open, while
    // damaged.mp3 opens and then fails while decoding.
    const struct {
        const char* name;
        QString alert;
        bool started;
    } cases[] = {
        {"garbage.mp3",
         QStringLiteral("Couldn’t play garbage.mp3. The file “garbage.mp3” couldn’t be opened because it isn’t in the "
                        "correct format."),
         false},
        {"damaged.mp3", QStringLiteral("The audio could not be decoded."), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's alert so that the wait below sees only this case's alert.
        player().setAlert(std::nullopt);
        const QList<Track> queue{fixtureTrack(QString::fromLatin1(c.name)), fixtureTrack(QStringLiteral("tagged.mp3"))};
        player().play(queue.first(), queue);
        ASSERT_TRUE(waitFor([&] { return player().alert().has_value(); }));
        EXPECT_EQ(player().alert(), c.alert);
        EXPECT_EQ(bool(player().audio), c.started);
        EXPECT_FALSE(player().playing());
        // In both cases playback stops on the failing track and does not go on to tagged.mp3.
        EXPECT_EQ(player().queueIndex, 0);
    }
}
