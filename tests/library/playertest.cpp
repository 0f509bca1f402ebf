/*
 * Tests Player's stored settings and control paths. These cover first-run defaults, reading and
 * writing sort keys, volume, shuffle, repeat and the FLAC/Opus flag, loading and saving library
 * paths, queuing ImportJobs through add and restore, and stopPlayback clearing playback state.
 * CountingRunner counts the runs it is asked to start. RecordingAudio reports a stop through a
 * flag that the test owns.
 */
#include "librarytestsupport.h"
#include "model/textorder.h"
#include "platform/qsettingsstore.h"
#include "testenvironment.h"

#include <QFile>

#include <QSignalSpy>

using namespace lyrio;
using namespace lyrio::test;

using PlayerStore = PlayerFixture;

TEST_F(PlayerStore, FirstRunStartsEmptyWithDefaults)
{
    EXPECT_TRUE(player().library().isEmpty());
    EXPECT_EQ(player().sort(), TrackSort::title);
    EXPECT_EQ(player().albumSort(), AlbumSort::title);
    EXPECT_TRUE(player().savedPaths().isEmpty());
    EXPECT_DOUBLE_EQ(player().volume(), 0.8);
    EXPECT_EQ(player().unavailableCount(), 0);
    EXPECT_FALSE(player().alert());
}

// A Player built on the fixture's defaults store already collates in the fixture's
// collationLocale(), with no setCollationLocale call.
TEST_F(PlayerStore, ListingsCollateInTheUsersLocaleFromTheStart)
{
    Player fresh(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults);
    EXPECT_EQ(fresh.collationLocale(), collationLocale());
}

TEST_F(PlayerStore, StoredSortKeysAreReadExactly)
{
    struct Case {
        QVariant sort;
        QVariant albumSort;
        TrackSort expectedSort;
        AlbumSort expectedAlbumSort;
    };
    // Only the exact capitalised text is read as a key. A lowercase "artist", an albumSort value
    // it does not accept, a number, or a string list each fall back to title.
    const Case cases[] = {
        {QStringLiteral("Artist"), QStringLiteral("Artist"), TrackSort::artist, AlbumSort::artist},
        {QStringLiteral("artist"), QStringLiteral("Album"), TrackSort::title, AlbumSort::title},
        {42, QStringList{QStringLiteral("Artist")}, TrackSort::title, AlbumSort::title},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        store.setRaw(QStringLiteral("sort"), c.sort);
        store.setRaw(QStringLiteral("albumSort"), c.albumSort);
        Player p(QUrl(), store);
        EXPECT_EQ(p.sort(), c.expectedSort);
        EXPECT_EQ(p.albumSort(), c.expectedAlbumSort);
        // Reading never writes back: a bad value stays until the user changes it.
        EXPECT_EQ(store.raw(QStringLiteral("sort")), c.sort);
    }
}

// Each setter writes the capitalised key text to the defaults store at once, with no flush in
// between.
TEST_F(PlayerStore, ChangingSortKeysSavesThemAtOnce)
{
    QSignalSpy sortSpy(&player(), &Player::sortChanged);
    player().setSort(TrackSort::album);
    EXPECT_EQ(defaults.text(QStringLiteral("sort")), QStringLiteral("Album"));
    player().setAlbumSort(AlbumSort::artist);
    EXPECT_EQ(defaults.text(QStringLiteral("albumSort")), QStringLiteral("Artist"));
    player().setSort(TrackSort::album);
    EXPECT_EQ(sortSpy.count(), 2);
}

TEST_F(PlayerStore, VolumeShuffleRepeatAndAddedFormatsAreSavedAndReadBackAtTheNextStart)
{
    // The UUID in the name gives each run its own file under home(). Settings written by the first
    // Player are read back by a second Player on a new store over the same file.
    const QString file
        = home() + QStringLiteral("/playback-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".ini");
    {
        QSettingsStore store(file);
        Player first(QUrl(), store);
        EXPECT_FALSE(first.shuffle());
        EXPECT_FALSE(first.repeatAll());
        EXPECT_FALSE(first.addFlacAndOpus());
        first.setVolume(0.35);
        first.setShuffle(true);
        first.setRepeatAll(true);
        first.setAddFlacAndOpus(true);
        EXPECT_EQ(store.number(QStringLiteral("volume")), 0.35);
        EXPECT_EQ(store.boolean(QStringLiteral("shuffle")), true);
        EXPECT_EQ(store.boolean(QStringLiteral("repeatAll")), true);
        EXPECT_EQ(store.boolean(QStringLiteral("addFlacAndOpus")), true);
        // The values must reach the file before the second QSettingsStore opens it.
        store.flush();
    }
    QSettingsStore store(file);
    Player next(QUrl(), store);
    EXPECT_DOUBLE_EQ(next.volume(), 0.35);
    EXPECT_TRUE(next.shuffle());
    EXPECT_TRUE(next.repeatAll());
    EXPECT_TRUE(next.addFlacAndOpus());
}

TEST_F(PlayerStore, MalformedPlaybackSettingsReadAsDefaults)
{
    // As a hand-edited settings file holds them.
    struct Case {
        const char* volume;
        const char* flag;
        double expectedVolume;
        bool expectedFlag;
    };
    // Volume is accepted only as a plain number from 0 to 1; "1.5", "-0.1", "loud" and "nan" give
    // the 0.8 default. Flags are true only for lowercase "true", so "TRUE", "yes", "1", an empty
    // value and a list all read as false.
    const Case cases[] = {
        { "0", "false", 0.0, false },
        { "1", "true", 1.0, true },
        { "0.5", "TRUE", 0.5, false },
        { "loud", "yes", 0.8, false },
        { "1.5", "1", 0.8, false },
        { "-0.1", "", 0.8, false },
        { "nan", "true, false", 0.8, false },
    };
    const QString file
        = home() + QStringLiteral("/malformed-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".ini");
    for (const Case& c : cases) {
        QFile ini(file);
        // Truncate so that each case starts from its own content; every case then reads through a
        // new store and Player.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[General]\nvolume=") + c.volume + "\nshuffle=" + c.flag + "\nrepeatAll=" + c.flag
                  + "\naddFlacAndOpus=" + c.flag + "\n");
        ini.close();
        QSettingsStore store(file);
        Player p(QUrl(), store);
        EXPECT_DOUBLE_EQ(p.volume(), c.expectedVolume) << c.volume;
        EXPECT_EQ(p.shuffle(), c.expectedFlag) << c.flag;
        EXPECT_EQ(p.repeatAll(), c.expectedFlag) << c.flag;
        EXPECT_EQ(p.addFlacAndOpus(), c.expectedFlag) << c.flag;
    }
}

TEST_F(PlayerStore, SavedPathsLoadLazilyAndSaveInPlainTextOrder)
{
    defaults.setTextList(Player::libraryKey(), {QStringLiteral("/m/b.mp3"), QStringLiteral("/m/a.mp3")});
    // The stored list is read into a set only when savedPaths is asked for.
    EXPECT_EQ(player().savedPaths(), (QSet<QString>{QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3")}));
    // The written list holds the earlier saved paths plus the new ones, in plain code-unit order.
    // "/m/B.mp3" comes before "/m/a.mp3" because uppercase sorts first, and U+00E9 sorts after all
    // ASCII.
    player().savePaths({QStringLiteral("/m/B.mp3"), QStringLiteral("/m/\u00e9.mp3"), QStringLiteral("/m/a.mp3")});
    EXPECT_EQ(defaults.textList(Player::libraryKey()),
              (QStringList{QStringLiteral("/m/B.mp3"), QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3"),
                           QStringLiteral("/m/\u00e9.mp3")}));
}

TEST_F(PlayerStore, MalformedSavedPathsGiveAnEmptyLibrary)
{
    // A number where a text list is expected gives no saved paths, so restore queues no job and
    // importing stays false.
    defaults.setRaw(Player::libraryKey(), QVariant(17));
    EXPECT_TRUE(player().savedPaths().isEmpty());
    QSignalSpy importing(&player(), &Player::importingChanged);
    player().restore();
    EXPECT_TRUE(player().pending.isEmpty());
    EXPECT_FALSE(player().importing());
}

namespace {
class CountingRunner : public ImportRunner {
public:
    void startRun() override { ++starts; }
    int starts = 0;
};
} // namespace

// An empty URL list queues nothing. Two non-empty adds queue two jobs but start the runner once,
// and the third argument marks the second job as recovering.
TEST_F(PlayerStore, AddQueuesJobsAndStartsOneRun)
{
    CountingRunner runner;
    player().setImportRunner(&runner);
    player().add({}, false, false);
    EXPECT_EQ(runner.starts, 0);
    player().add({QUrl::fromLocalFile(QStringLiteral("/x/a.mp3"))}, false, false);
    player().add({QUrl::fromLocalFile(QStringLiteral("/x/b.mp3"))}, false, true);
    EXPECT_EQ(runner.starts, 1);
    EXPECT_TRUE(player().importing());
    ASSERT_EQ(player().pending.size(), 2);
    EXPECT_TRUE(player().pending.at(1).recovering);
}

// Each job keeps the format set from addFlacAndOpus at the time it is queued. The last add, with
// its second argument true, gets FLAC and Opus even though the setting is off again.
TEST_F(PlayerStore, JobsTakeTheFormatsAddedWhenQueuedAndARestoreTakesEvery)
{
    CountingRunner runner;
    player().setImportRunner(&runner);
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/x/a.flac"))};
    player().add(urls, false, false);
    player().setAddFlacAndOpus(true);
    EXPECT_EQ(defaults.boolean(QStringLiteral("addFlacAndOpus")), true);
    player().add(urls, false, true);
    player().setAddFlacAndOpus(false);
    player().add(urls, true, false);
    ASSERT_EQ(player().pending.size(), 3);
    EXPECT_EQ(player().pending.at(0).formats, FormatSet::standard);
    EXPECT_EQ(player().pending.at(1).formats, FormatSet::withFlacAndOpus);
    EXPECT_EQ(player().pending.at(2).formats, FormatSet::withFlacAndOpus);
}

// restore queues a single job, marked restoring and not recovering, holding the saved paths as
// local-file URLs with a before b.
TEST_F(PlayerStore, RestoreQueuesSavedPathsInPlainTextOrder)
{
    defaults.setTextList(Player::libraryKey(), {QStringLiteral("/m/b.mp3"), QStringLiteral("/m/a.mp3")});
    player().restore();
    ASSERT_EQ(player().pending.size(), 1);
    const ImportJob& job = player().pending.first();
    EXPECT_TRUE(job.restoring);
    EXPECT_FALSE(job.recovering);
    EXPECT_EQ(job.urls, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/m/a.mp3")),
                                     QUrl::fromLocalFile(QStringLiteral("/m/b.mp3"))}));
}

namespace {
class RecordingAudio : public AudioFilePlayer {
public:
    explicit RecordingAudio(bool* stopped) : m_stopped(stopped) {}
    void setFinishedHandler(FinishedHandler) override {}
    bool play() override { return true; }
    void pause() override {}
    void stop() override { *m_stopped = true; }
    double currentTime() const override { return 0; }
    void setCurrentTime(double) override {}
    double duration() const override { return 1; }
    bool isPlaying() const override { return true; }
    void setVolume(float) override {}

private:
    bool* m_stopped;
};
} // namespace

// Every piece of playback state that stopPlayback must clear is set up first. That is the audio
// object, a decoded file on disk, a decode token, the current track, the playing flag, the
// duration, the elapsed time and the request UUID.
TEST_F(PlayerStore, StopPlaybackResetsEverythingAndDeletesTheDecodedFile)
{
    const QString decoded = home() + QStringLiteral("/Lyrio-test.caf");
    QFile file(decoded);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    bool stopped = false;
    Player& p = player();
    p.audio = std::make_unique<RecordingAudio>(&stopped);
    p.temporaryFile = QUrl::fromLocalFile(decoded);
    CancellationToken decoding;
    // The test expects cancelling through p.decodeTask to show in the local token, so both must
    // refer to one cancellation state.
    p.decodeTask = decoding;
    p.setCurrent(makeTrack(QStringLiteral("/m/a.ogg"), QStringLiteral("A")));
    p.setPlaying(true);
    p.setDuration(42);
    p.progress().setElapsed(12);
    const QUuid before = p.request;

    p.stopPlayback();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(decoding.isCancelled());
    EXPECT_FALSE(QFile::exists(decoded));
    EXPECT_FALSE(p.audio);
    EXPECT_FALSE(p.temporaryFile);
    EXPECT_FALSE(p.current());
    EXPECT_FALSE(p.playing());
    EXPECT_EQ(p.duration(), 0);
    EXPECT_EQ(p.progress().elapsed(), 0);
    // stopPlayback must give the player a new request UUID.
    EXPECT_NE(p.request, before);
}
