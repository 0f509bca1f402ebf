/*
 * Runs whole imports and restores through the import fixture and checks the resulting library,
 * saved path list, managed copies, alerts and import revision. Imports go in chunks of 32 that are
 * saved as they land. Files already known are skipped with an alert, and unreadable files and
 * failed copies are reported in one message. Restores re-read saved paths quietly. Jobs added
 * during a run queue behind it, and some tests hook libraryChanged to act between chunks.
 */
#include "importtestsupport.h"

#include <QSignalSpy>

using namespace lyrio;
using namespace lyrio::test;

namespace {

const QString kindOfBlue = QStringLiteral("Kind of Blue/Miles Davis/");
const QString invalidAudio = QStringLiteral("The audio could not be decoded.");

class Import : public ImportFixture { };

} // namespace

TEST_F(Import, ReadsChunksOf32CopiesAndSavesAfterEachChunk)
{
    // Two-digit names 00 to 69 keep path order the same as numeric order.
    for (int i = 0; i < 70; ++i)
        place(QStringLiteral("tagged.mp3"), QStringLiteral("in/%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
    // A query set before the import is expected to be cleared by it.
    player().setQuery(QStringLiteral("something"));
    QList<qsizetype> sizes;
    QList<qsizetype> saved;
    // Records the library size and the saved-list size at each change; the 70 files arrive in
    // chunks of 32, 32 and 6.
    QObject::connect(&player(), &Player::libraryChanged, [&] {
        sizes.append(player().library().size());
        saved.append(savedList().size());
    });
    QSignalSpy revisions(&player(), &Player::importRevisionChanged);

    import({url(QStringLiteral("in"))});

    EXPECT_EQ(sizes, (QList<qsizetype>{32, 64, 70}));
    // Each chunk's paths are saved before the next chunk lands.
    EXPECT_EQ(saved, (QList<qsizetype>{0, 32, 64}));
    EXPECT_EQ(savedList().size(), 70);
    // One run gives one revision, however many chunks it has.
    EXPECT_EQ(revisions.count(), 1);
    EXPECT_EQ(player().importRevision(), 1);
    EXPECT_EQ(player().query(), QString());
    EXPECT_FALSE(player().alert());
    EXPECT_EQ(player().unavailableCount(), 0);
    // In path order, relocated into the managed layout with cover sidecars.
    const Track first = player().library().first();
    EXPECT_EQ(first.path(), path(QStringLiteral("Lyrio/") + kindOfBlue + QStringLiteral("00.mp3")));
    EXPECT_EQ(player().library().last().path(), path(QStringLiteral("Lyrio/") + kindOfBlue + QStringLiteral("69.mp3")));
    // 140 managed files: 70 copies plus 70 cover sidecars, whose bytes match cover.jpg.
    EXPECT_EQ(managedFiles().size(), 140);
    EXPECT_EQ(contents(MediaStore::sidecar(first.url()).toLocalFile()), contents(fixture(QStringLiteral("cover.jpg"))));
    QStringList sorted = libraryPaths();
    sorted.sort();
    // The saved list equals the library paths in sorted order.
    EXPECT_EQ(savedList(), sorted);
}

TEST_F(Import, TheSameFileTwiceIsCopiedOnce)
{
    const QUrl song = QUrl::fromLocalFile(place(QStringLiteral("plain.mp3"), QStringLiteral("in/Album/song.mp3")));
    import({song});
    import({song});
    // The album comes from the folder name, with Unknown Artist for the artist.
    EXPECT_EQ(libraryPaths(), QStringList{path(QStringLiteral("Lyrio/Album/Unknown Artist/song.mp3"))});
    // The second import adds nothing, so it alerts and leaves the revision at 1.
    EXPECT_EQ(player().alert(), QStringLiteral("These tracks are already in your library."));
    EXPECT_EQ(player().importRevision(), 1);
    EXPECT_EQ(managedFiles().size(), 1);
}

TEST_F(Import, AFolderAddedTwiceAndTwinsInOneImportAddNothingTwice)
{
    // Two identical files of one name in two folders, and a file that
    // differs from them by one byte under the same name elsewhere.
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/a/song.mp3"));
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/b/song.mp3"));
    // b/other.mp3 has the same bytes as song.mp3 under another name, and still becomes a track of
    // its own.
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/b/other.mp3"));
    QByteArray changed = contents(fixture(QStringLiteral("tagged.mp3")));
    // Flipping one bit 100 bytes from the end makes c/song.mp3 differ, so it is copied as song
    // (2).mp3 beside the first.
    changed[changed.size() - 100] = char(changed.at(changed.size() - 100) ^ 1);
    write(QStringLiteral("in/c/song.mp3"), changed);

    import({url(QStringLiteral("in"))});
    const QString folder = path(QStringLiteral("Lyrio/") + kindOfBlue);
    EXPECT_EQ(libraryPaths(), (QStringList{folder + QStringLiteral("song.mp3"), folder + QStringLiteral("other.mp3"),
                                           folder + QStringLiteral("song (2).mp3")}));
    EXPECT_FALSE(player().alert());
    const QStringList copies = managedFiles();

    import({url(QStringLiteral("in"))});
    // Importing the same folder again copies nothing and shows the duplicate alert.
    EXPECT_EQ(player().library().size(), 3);
    EXPECT_EQ(managedFiles(), copies);
    EXPECT_EQ(player().alert(), QStringLiteral("These tracks are already in your library."));
    EXPECT_EQ(player().importRevision(), 1);
}

TEST_F(Import, MessagesOfAJob)
{
    const struct {
        const char* name;
        QStringList files; // below "in/": fixture name ":" relative path
        QString alert;     // empty: none
    } cases[] = {
        { "nothing supported", { QStringLiteral("-:notes.txt"), QStringLiteral("-:sub/readme.txt") },
            QStringLiteral("No supported audio files were found in the selected locations.") },
        { "five unreadable",
            { QStringLiteral("garbage.mp3:a.mp3"), QStringLiteral("empty.m4a:b.m4a"), QStringLiteral("text.wav:c.wav"),
                QStringLiteral("garbage.mp3:d.mp3"), QStringLiteral("empty.m4a:e.m4a"),
                QStringLiteral("plain.mp3:f.mp3") },
            QStringLiteral("Could not read 5 files:\na.mp3: ") + invalidAudio + QStringLiteral("\nb.m4a: ") + invalidAudio
                + QStringLiteral("\nc.wav: ") + invalidAudio },
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, named from the case with spaces as hyphens, e.g.
        // in-five-unreadable.
        const QString folder = QStringLiteral("in-") + QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        for (const QString& file : c.files) {
            const QString name = file.section(QLatin1Char(':'), 0, 0);
            const QString target = folder + QLatin1Char('/') + file.section(QLatin1Char(':'), 1);
            // A '-' marks a text file written directly instead of a copied fixture.
            if (name == QLatin1String("-"))
                write(target, "text");
            else
                place(name, target);
        }
        player().setAlert(std::nullopt);
        const int revision = player().importRevision();
        import({url(folder)});
        // In the five-unreadable case the count is 5, but only a.mp3, b.mp3 and c.mp3 are named;
        // f.mp3 reads fine.
        EXPECT_EQ(player().alert().value_or(QString()), c.alert) << c.name;
        // The library builds up over the cases: the first adds nothing and keeps the revision, the
        // second adds f.mp3 and raises it by one.
        EXPECT_EQ(player().importRevision(), revision + (libraryPaths().isEmpty() ? 0 : 1)) << c.name;
    }
}

TEST_F(Import, UnreadableFilesAndCopyFailuresInOneMessage)
{
    // The managed folder cannot be created below a plain file.
    write(QStringLiteral("blocker"), "file");
    // This player's managed root lies below a plain file, so it cannot be created and every copy
    // fails.
    Player stuck(url(QStringLiteral("blocker/Lyrio")), defaults);
    Importer importer(stuck);
    const QString song = place(QStringLiteral("tagged.mp3"), QStringLiteral("in/song.mp3"));
    place(QStringLiteral("garbage.mp3"), QStringLiteral("in/bad.mp3"));

    stuck.add({url(QStringLiteral("in"))}, false, false);
    ASSERT_TRUE(waitFor([&] { return !stuck.importing(); }, 30000));

    ASSERT_EQ(stuck.library().size(), 1);
    EXPECT_EQ(stuck.library().first().path(), song); // kept at its source
    // Read failures and copy failures form two sections, separated by a blank line.
    const QStringList parts = stuck.alert().value_or(QString()).split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts.at(0), QStringLiteral("Could not read 1 files:\nbad.mp3: ") + invalidAudio);
    EXPECT_TRUE(parts.at(1).startsWith(QStringLiteral(
        "Lyrio could not copy 1 tracks into Music/Lyrio and is using their original locations:\nsong.mp3: ")))
        << qPrintable(parts.at(1));
    EXPECT_EQ(stuck.importRevision(), 1);
}

TEST_F(Import, RecoveryAddsManagedCopiesWhereTheyLie)
{
    import({QUrl::fromLocalFile(place(QStringLiteral("plain.mp3"), QStringLiteral("in/Downloads/x.mp3")))});
    ASSERT_EQ(player().library().size(), 1);
    const QStringList copies = managedFiles();

    import({player().importRoot()}, false, true);
    EXPECT_EQ(player().alert(), QStringLiteral("These tracks are already in your library."));
    EXPECT_EQ(player().library().size(), 1);
    EXPECT_EQ(managedFiles(), copies); // nothing copied

    // A copy left in the folder comes back, with its album from the layout,
    // not from a folder name outside it.
    const QString stray = place(QStringLiteral("tagged.mp3"), QStringLiteral("Lyrio/Jazz/Band/t.mp3"));
    // The hidden tags sidecar supplies the title Named, which the recovered track carries.
    write(QStringLiteral("Lyrio/Jazz/Band/.t.mp3.lyrio-tags"),
        R"({"number":1,"title":"Named","artist":"Band","album":"Jazz Album"})");
    place(QStringLiteral("plain.mp3"), QStringLiteral("Lyrio/Loose/y.mp3"));
    import({player().importRoot()}, false, true);
    ASSERT_EQ(player().library().size(), 3);
    EXPECT_EQ(player().library().at(1).path(), stray);
    EXPECT_EQ(player().library().at(1).title(), QStringLiteral("Named"));
    // y.mp3 lies one level below the root, outside the album/artist layout, so its album stays
    // unknown instead of Loose.
    EXPECT_EQ(player().library().at(2).album(), unknownAlbum);
    // The three extra files are the ones the test placed, t.mp3, its sidecar and y.mp3; recovery
    // copied none.
    EXPECT_EQ(managedFiles().size(), copies.size() + 3);
}

TEST_F(Import, EachChunkChecksDuplicatesAgainstTheLibraryOfTheMoment)
{
    const QString kept = place(QStringLiteral("plain.mp3"), QStringLiteral("Lyrio/b/kept.mp3"));
    import({player().importRoot()}, false, true);
    ASSERT_EQ(player().library().size(), 1);

    // A recovery whose first chunk is new and whose second holds the track
    // already in the library; when the first chunk lands, the track leaves
    // the library, so the second chunk brings it back.
    for (int i = 0; i < 32; ++i)
        place(QStringLiteral("plain.mp3"), QStringLiteral("Lyrio/a/%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
    bool removed = false;
    // Acts only on the first library change, when the first chunk lands, and removes kept from the
    // library.
    QObject::connect(&player(), &Player::libraryChanged, [&] {
        if (removed)
            return;
        removed = true;
        QList<Track> library = player().library();
        library.removeIf([&kept](const Track& track) { return track.path() == kept; });
        player().setLibrary(library);
    });
    import({player().importRoot()}, false, true);
    EXPECT_TRUE(removed);
    ASSERT_EQ(player().library().size(), 33);
    // The second chunk is checked against the library as it is then, so kept returns as a new
    // track with no duplicate alert.
    EXPECT_EQ(player().library().last().path(), kept);
    EXPECT_FALSE(player().alert());
}

TEST_F(Import, JobsQueuedDuringARunWaitTheirTurn)
{
    const QUrl first = QUrl::fromLocalFile(place(QStringLiteral("tagged.mp3"), QStringLiteral("a/1.mp3")));
    const QUrl second = QUrl::fromLocalFile(place(QStringLiteral("plain.mp3"), QStringLiteral("b/2.mp3")));
    QSignalSpy importing(&player(), &Player::importingChanged);
    player().add({first}, false, false);
    player().add({second}, false, false);
    // An empty add is dropped instead of being queued.
    player().add({}, false, false); // nothing at all
    // The first add started the run; only the second waits in pending.
    EXPECT_EQ(player().pending.size(), 1);
    EXPECT_TRUE(player().importing());
    finish();
    EXPECT_EQ(importing.count(), 2); // one run: on, then off
    ASSERT_EQ(player().library().size(), 2);
    EXPECT_TRUE(player().library().at(0).path().endsWith(QStringLiteral("/1.mp3")));
    EXPECT_TRUE(player().library().at(1).path().endsWith(QStringLiteral("/2.mp3")));
    // Each job raises the revision once, so two jobs give 2.
    EXPECT_EQ(player().importRevision(), 2);
}

TEST_F(Import, RestoreReadsSavedPathsQuietly)
{
    const QString kept = place(QStringLiteral("tagged.mp3"), QStringLiteral("a/x.mp3"));
    // gone is saved but never created on disk.
    const QString gone = path(QStringLiteral("b/y.mp3"));
    const QString later = place(QStringLiteral("plain.mp3"), QStringLiteral("c/Some Album/z.mp3"));
    defaults.setTextList(Player::libraryKey(), {kept, gone, later});
    player().setQuery(QStringLiteral("q"));
    player().setAlert(QStringLiteral("earlier"));

    restore();
    // Restore leaves the missing path out of the library but keeps it in the saved list and counts
    // it as unavailable.
    EXPECT_EQ(libraryPaths(), (QStringList{kept, later}));
    EXPECT_EQ(player().unavailableCount(), 1);
    EXPECT_EQ(savedList(), (QStringList{kept, gone, later}));
    // Unlike an import, a restore leaves the query, alert and revision as they were.
    EXPECT_EQ(player().query(), QStringLiteral("q"));
    EXPECT_EQ(player().alert(), QStringLiteral("earlier"));
    EXPECT_EQ(player().importRevision(), 0);
    EXPECT_EQ(player().library().at(1).album(), unknownAlbum); // restoring never infers albums
    EXPECT_TRUE(managedFiles().isEmpty());                     // nor copies

    // The retry picks up what came back and duplicates nothing.
    place(QStringLiteral("plain.mp3"), QStringLiteral("b/y.mp3"));
    restore();
    // The retry appends the file that came back after the tracks already present, without adding
    // kept or later again.
    EXPECT_EQ(libraryPaths(), (QStringList{kept, later, gone}));
    EXPECT_EQ(player().unavailableCount(), 0);
}

TEST_F(Import, RestoreWithoutSavedPathsStartsNoRun)
{
    QSignalSpy importing(&player(), &Player::importingChanged);
    player().restore();
    EXPECT_FALSE(player().importing());
    EXPECT_EQ(importing.count(), 0);
}

TEST_F(Import, RestoreDuringARunQueuesBehindIt)
{
    const QString saved = place(QStringLiteral("plain.mp3"), QStringLiteral("saved/s.mp3"));
    defaults.setTextList(Player::libraryKey(), {saved});
    player().add({QUrl::fromLocalFile(place(QStringLiteral("tagged.mp3"), QStringLiteral("new/n.mp3")))}, false, false);
    player().restore();
    // The restore comes while the add is running, so it is queued as a restoring job.
    ASSERT_EQ(player().pending.size(), 1);
    EXPECT_TRUE(player().pending.first().restoring);
    finish();
    ASSERT_EQ(player().library().size(), 2);
    // The restored track follows the imported one.
    EXPECT_EQ(player().library().at(1).path(), saved);
    EXPECT_EQ(player().unavailableCount(), 0);
}

TEST_F(Import, IntoALargeLibraryChunksReadMeanwhileAreAppendedTogether)
{
    QList<Track> large;
    // 2000 tracks at paths never created put the library at the size where appliesNow no longer
    // applies every chunk at once.
    for (int i = 0; i < 2000; ++i)
        large.append(Track(QUrl::fromLocalFile(path(QStringLiteral("gone/%1.mp3").arg(i))), QStringLiteral("T"),
            QStringLiteral("A"), QStringLiteral("B"), 60, nullptr));
    player().setLibrary(large);
    for (int i = 0; i < 70; ++i)
        place(QStringLiteral("tagged.mp3"), QStringLiteral("in/%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
    QSignalSpy changes(&player(), &Player::libraryChanged);
    import({url(QStringLiteral("in"))});
    // Each append holds one or more whole chunks, and the last one is in.
    EXPECT_GE(changes.count(), 1);
    // The chunks of 32, 32 and 6 may land in one to three appends, depending on timing.
    EXPECT_LE(changes.count(), 3);
    ASSERT_EQ(player().library().size(), 2070);
    EXPECT_EQ(player().library().last().path(), path(QStringLiteral("Lyrio/") + kindOfBlue + QStringLiteral("69.mp3")));
    // Only the 70 imported paths are in the saved list; the 2000 tracks set directly were not
    // saved.
    EXPECT_EQ(savedList().size(), 70);
    // Imported again: every file is known, whether appended already or not.
    import({url(QStringLiteral("in"))});
    EXPECT_EQ(player().library().size(), 2070);
    EXPECT_EQ(player().alert(), QStringLiteral("These tracks are already in your library."));
}
