/*
 * Exercises LoudnessLibrary against a test player: background analysis and its progress text, the
 * order in which tracks are analysed, library changes during an import, album values recomputed
 * from stored blocks, the persistent store, ReplayGain tags, on-demand gains and album order. Each
 * test writes sine WAV files into a folder of its own and starts the library over the player, with
 * settings backed by an in-memory store. Setting the player's importing flag holds the background
 * analysis back until it is cleared. finished() polls until the library is idle with empty
 * progress text. Every expected gain matches a target of −18 LUFS: a track at −10 LUFS gets −8 dB.
 */
#include "loudness/loudnesslibrary.h"
#include "../library/librarytestsupport.h"
#include "loudness/loudnesssettings.h"
#include "testenvironment.h"
#include "testsignals.h"
#include "waitfor.h"

#include <QDir>
#include <QProcess>

#include <cmath>

using namespace lyrio;
using namespace lyrio::test;

namespace {

class LoudnessLibraryTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The static counter gives each test its own folder, so WAV files and the store file never
        // carry over from an earlier test.
        folder = home() + QStringLiteral("/loudness-") + QString::number(++s_run);
        QDir().mkpath(folder);
        storePath = folder + QStringLiteral("/Loudness.store");
    }
    void TearDown() override
    {
        // The library is destroyed before the player fixture tears down, so it never outlives the
        // player it was built on.
        library.reset();
        PlayerFixture::TearDown();
    }

    // A track of `seconds` of a 997 Hz sine at `lufs`.
    Track tone(const QString& name, double lufs, const QString& album = unknownAlbum, double seconds = 2)
    {
        // A stereo 997 Hz sine of amplitude A measures 20·log10(A) LUFS.
        const QString path = writeWav(
            folder + QLatin1Char('/') + name + QStringLiteral(".wav"), sine(997, std::pow(10.0, lufs / 20.0), seconds));
        return makeTrack(path, name, QStringLiteral("Artist"), album);
    }

    // Calling start() a second time replaces the library with a new one that reads the same store
    // file, which is how the persistence test simulates a restart.
    LoudnessLibrary& start()
    {
        library = std::make_unique<LoudnessLibrary>(player(), settings, storePath);
        return *library;
    }
    // Returns false if the wait times out, so callers wrap it in ASSERT_TRUE and stop rather than
    // read half-finished values.
    [[nodiscard]] bool finished() const
    {
        // The analysis runs at idle priority: a busy machine may hold it back for long.
        return waitFor([this] { return library->idle() && library->progressText().isEmpty(); }, 120000);
    }

    // settingsStore is declared before settings, so it is already constructed when settings is
    // bound to it.
    MemorySettingsStore settingsStore;
    LoudnessSettings settings { settingsStore };
    QString folder;
    QString storePath;
    std::unique_ptr<LoudnessLibrary> library;

private:
    static inline int s_run = 0;
};

} // namespace

TEST_F(LoudnessLibraryTest, AnalysesTheLibraryAndShowsProgress)
{
    const Track loud = tone(QStringLiteral("loud"), -10);
    const Track quiet = tone(QStringLiteral("quiet"), -25);
    player().setImporting(true); // paused until the import ends
    player().setLibrary({ loud, quiet });
    start();
    // Handling pending events lets the new library count the paused library before the progress
    // text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(library->progressText(), QStringLiteral("Analysing loudness: 0 of 2"));
    player().setImporting(false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(library->analysedCount(), 2);
    const auto values = library->loudness(loud).track;
    ASSERT_TRUE(values);
    EXPECT_EQ(values->source, LoudnessSource::analysis);
    EXPECT_NEAR(values->gain, -8, 0.05);
    EXPECT_NEAR(library->loudness(quiet).track->gain, 7, 0.05);
    EXPECT_FALSE(library->loudness(loud).album) << "tracks without an album name share none";
}

TEST_F(LoudnessLibraryTest, TheQueuesNextTracksGoFirst)
{
    QList<Track> tracks;
    for (int i = 0; i < 5; ++i)
        tracks.append(tone(QStringLiteral("t%1").arg(i), -20));
    player().setImporting(true);
    player().setLibrary(tracks);
    start();
    // The queue plays t3, then t1, then t4. The expected order analyses those three first, and
    // then the rest in library order, t0 before t2.
    player().queue = { tracks[3], tracks[1], tracks[4] };
    player().queueIndex = 0;
    player().setCurrent(tracks[3]);
    QStringList order;
    // Each progress signal records every track that has gained a track value since the last
    // signal, in library order, so the list shows the order in which analyses completed.
    QObject::connect(library.get(), &LoudnessLibrary::progressChanged, library.get(), [&] {
        for (const Track& track : tracks)
            if (library->loudness(track).track && !order.contains(track.title()))
                order.append(track.title());
    });
    player().setImporting(false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("t3"), QStringLiteral("t1"), QStringLiteral("t4"), QStringLiteral("t0"),
            QStringLiteral("t2") }));
}

TEST_F(LoudnessLibraryTest, ChunksAppendedAndTracksRemovedCountAsTheWholeLibrary)
{
    QList<Track> tracks;
    for (int i = 0; i < 5; ++i)
        tracks.append(tone(QStringLiteral("c%1").arg(i), -20));
    player().setLibrary(tracks.mid(0, 2));
    start();
    ASSERT_TRUE(finished());
    // An import appends chunk by chunk, paused meanwhile.
    player().setImporting(true);
    player().setLibrary(player().library() + tracks.mid(2, 1));
    player().setLibrary(player().library() + tracks.mid(3, 2));
    // The two analysed tracks still count after three more are appended, giving 2 of 5.
    EXPECT_EQ(library->progressText(), QStringLiteral("Analysing loudness: 2 of 5"));
    QList<Track> rest = player().library();
    rest.removeFirst();
    player().setLibrary(rest);
    // Dropping c0 takes both an analysed track and one from the total, giving 1 of 4.
    EXPECT_EQ(library->progressText(), QStringLiteral("Analysing loudness: 1 of 4"));
    // Back at the end, already analysed.
    player().setLibrary(player().library() + tracks.mid(0, 1));
    // c0 comes back with its values already known, so the count returns to 2 of 5 without a new
    // analysis.
    EXPECT_EQ(library->progressText(), QStringLiteral("Analysing loudness: 2 of 5"));
    player().setImporting(false);
    ASSERT_TRUE(finished());
    EXPECT_EQ(library->analysedCount(), 5);
}

TEST_F(LoudnessLibraryTest, AlbumLoudnessFollowsMembershipWithoutDecodingAgain)
{
    const Track a1 = tone(QStringLiteral("a1"), -12, QStringLiteral("A"));
    const Track a2 = tone(QStringLiteral("a2"), -14, QStringLiteral("A"));
    const Track b1 = tone(QStringLiteral("b1"), -12, QStringLiteral("B"));
    player().setLibrary({ a1, a2, b1 });
    start();
    ASSERT_TRUE(finished());
    const double albumA = library->loudness(a1).album->gain;
    // a2, at −14 LUFS, is quieter and gets the larger track gain. The album gain sits between the
    // two track gains.
    EXPECT_LT(albumA, library->loudness(a2).track->gain);
    EXPECT_GT(albumA, library->loudness(a1).track->gain);
    EXPECT_NEAR(library->loudness(b1).album->gain, library->loudness(b1).track->gain, 0.01);
    // The files go; album values come from the stored blocks alone.
    QFile::remove(a2.path());
    // Moves a2 to album B after its file is gone, so B's new album value can only come from a2's
    // stored blocks. B then pairs −12 and −14 LUFS tracks, just as A did, and should match albumA.
    player().rename(NameField::album, QList<Track> { a2 }, QStringLiteral("B"), true);
    EXPECT_NEAR(library->loudness(a1).album->gain, library->loudness(a1).track->gain, 0.01);
    EXPECT_NEAR(library->loudness(b1).album->gain, albumA, 0.01);
    player().setLibrary({ a1, b1 });
    EXPECT_NEAR(library->loudness(b1).album->gain, library->loudness(b1).track->gain, 0.01);
}

TEST_F(LoudnessLibraryTest, TheStoreKeepsValuesAndAChangedFileIsAnalysedAgain)
{
    const Track kept = tone(QStringLiteral("kept"), -20);
    const Track changed = tone(QStringLiteral("changed"), -20);
    player().setLibrary({ kept, changed });
    start();
    ASSERT_TRUE(finished());
    library.reset(); // writes what is pending
    ASSERT_TRUE(QFile::exists(storePath));

    // The file is rewritten at −30 LUFS for 3 s, so the store must spot the change and analyse it
    // again, expecting a 12 dB gain, while kept keeps its 2 dB.
    writeWav(changed.path(), sine(997, std::pow(10.0, -30 / 20.0), 3));
    start();
    ASSERT_TRUE(finished());
    EXPECT_NEAR(library->loudness(kept).track->gain, 2, 0.05);
    EXPECT_NEAR(library->loudness(changed).track->gain, 12, 0.05);
}

TEST_F(LoudnessLibraryTest, TagsCountBeforeAnyAnalysis)
{
    const Track tagged = makeTrack(folder + QStringLiteral("/tagged.mp3"), QStringLiteral("tagged"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("tagged.mp3")), tagged.path()));
    // Makes the copy writable by its owner, which the script below needs in order to save the tag
    // into it.
    QFile::setPermissions(tagged.path(), QFile::ReadOwner | QFile::WriteOwner);
    QProcess python;
    // The script uses mutagen to add a replaygain_track_gain frame of −3.00 dB to the copy.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys\nfrom mutagen.id3 import ID3, TXXX\nt = ID3(sys.argv[1])\n"
                           "t.add(TXXX(encoding=3, desc='replaygain_track_gain', text=['-3.00 dB']))\n"
                           "t.save()\n"),
            tagged.path() });
    ASSERT_TRUE(python.waitForFinished(30000));
    player().setLibrary({ tagged });
    start();
    ASSERT_TRUE(finished());
    const auto values = library->loudness(tagged).track;
    ASSERT_TRUE(values);
    EXPECT_EQ(values->source, LoudnessSource::tag);
    // The tag's −3 dB is used exactly, with source tag. The analysis only adds the true peak the
    // tag lacks.
    EXPECT_EQ(values->gain, -3.0);
    EXPECT_TRUE(values->truePeak) << "the analysis fills the true peak";
}

TEST_F(LoudnessLibraryTest, ATrackNeverAnalysedGetsAQuickAnalysisOrTheFallback)
{
    const Track fresh = tone(QStringLiteral("fresh"), -14);
    const Track broken = makeTrack(folder + QStringLiteral("/broken.mp3"), QStringLiteral("broken"));
    QFile file(broken.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no audio");
    file.close();
    player().setImporting(true); // the background analysis waits
    player().setLibrary({ fresh, broken });
    start();
    settings.setMode(LoudnessMode::track);
    // No track has been analysed yet, so the gain has to come from the quick analysis: −14 LUFS
    // gives −4 dB.
    auto quick = library->gainFor(fresh, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return quick.isFinished(); }));
    EXPECT_EQ(quick.result().kind, AppliedGain::Kind::track);
    EXPECT_EQ(quick.result().source, LoudnessSource::quickAnalysis);
    EXPECT_NEAR(quick.result().decibels, -4, 0.05);
    auto fallback = library->gainFor(broken, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return fallback.isFinished(); }));
    EXPECT_EQ(fallback.result().kind, AppliedGain::Kind::fallback);
    // The broken file cannot be decoded, so it gets the fallback of −6 dB with the default 0 dB
    // pre-amp.
    EXPECT_EQ(fallback.result().decibels, -6);
    // The quick result stays on record, and the current-gain text reuses it once fresh becomes
    // current.
    EXPECT_EQ(library->appliedGain(fresh), quick.result());
    player().setCurrent(fresh);
    EXPECT_EQ(library->currentGainText(), QStringLiteral("−4.0 dB · track · quick analysis"));
}

TEST_F(LoudnessLibraryTest, AutoModeTakesAlbumGainOnlyInAlbumOrder)
{
    const Track a1 = tone(QStringLiteral("01 a"), -12, QStringLiteral("A"));
    const Track a2 = tone(QStringLiteral("02 a"), -14, QStringLiteral("A"));
    const Track a3 = tone(QStringLiteral("03 a"), -16, QStringLiteral("A"));
    const Track other = tone(QStringLiteral("other"), -16, QStringLiteral("B"));
    // The library lists a3 and other before a1 and a2. The expectations below show that album
    // order is not taken from library order here.
    player().setLibrary({ a3, other, a1, a2 });
    start();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(library->playsInAlbumOrder(a2, a1, other));
    EXPECT_TRUE(library->playsInAlbumOrder(a1, other, a2));
    // Nothing follows, and a3 after a1 passes over a2, so it is not album order.
    EXPECT_FALSE(library->playsInAlbumOrder(a3, a1, std::nullopt)) << "a skip is not album order";
    EXPECT_FALSE(library->playsInAlbumOrder(a1, a2, other)) << "backwards is not album order";
    EXPECT_FALSE(library->playsInAlbumOrder(other, a1, a2));

    // Track numbers, where the tags give them, say what album order is.
    const auto numbered = [](const Track& track, int number) {
        // Rebuilds the track with the same URL and names, setting only the track number among the
        // album facts.
        return Track(track.url(), track.title(), track.artist(), track.album(), track.duration(), nullptr,
                     AlbumFacts{std::nullopt, std::nullopt, number, std::nullopt, false});
    };
    // Numbering makes a3 the first track and a1 the second, reversing the order the unnumbered
    // titles gave.
    const Track first = numbered(a3, 1);
    const Track second = numbered(a1, 2);
    player().setLibrary({ other, second, first, a2 });
    EXPECT_TRUE(library->playsInAlbumOrder(second, first, std::nullopt));
    EXPECT_FALSE(library->playsInAlbumOrder(first, second, std::nullopt));
    EXPECT_TRUE(library->playsInAlbumOrder(a2, second, std::nullopt)) << "unnumbered tracks follow the numbered";
    // The original tracks come back, so the gains below are decided with no track numbers set.
    player().setLibrary({ a3, other, a1, a2 });

    auto inOrder = library->gainFor(a2, a1, std::nullopt);
    auto alone = library->gainFor(a2, other, std::nullopt);
    // Both tracks were analysed before, so the results are ready at once, without waiting.
    ASSERT_TRUE(inOrder.isFinished() && alone.isFinished());
    EXPECT_EQ(inOrder.result().kind, AppliedGain::Kind::album);
    EXPECT_EQ(alone.result().kind, AppliedGain::Kind::track);
}

TEST(LoudnessSettings, DefaultsPersistenceAndLimits)
{
    MemorySettingsStore store;
    {
        LoudnessSettings settings(store);
        EXPECT_EQ(settings.mode(), LoudnessMode::automatic);
        EXPECT_EQ(settings.preamp(), 0);
        EXPECT_TRUE(settings.preventClipping());
        settings.setMode(LoudnessMode::album);
        // A pre-amp of 20 dB is stored and read back as 12 dB, the upper limit.
        settings.setPreamp(20);
        settings.setPreventClipping(false);
    }
    EXPECT_EQ(store.text(QStringLiteral("loudnessMode")), QStringLiteral("Album"));
    EXPECT_EQ(store.number(QStringLiteral("loudnessPreamp")), 12.0);
    EXPECT_EQ(store.boolean(QStringLiteral("preventClipping")), false);
    LoudnessSettings again(store);
    EXPECT_EQ(again.mode(), LoudnessMode::album);
    EXPECT_EQ(again.preamp(), 12);
    EXPECT_FALSE(again.preventClipping());
    store.setText(QStringLiteral("loudnessMode"), QStringLiteral("Loud"));
    // An unknown stored mode text falls back to the automatic default.
    EXPECT_EQ(LoudnessSettings(store).mode(), LoudnessMode::automatic);
}
