/*
 * Tests removing tracks from the library, first through the pure queueAfterRemoval function over a
 * table of letter-named queues, then through remove() on a Player built by ImportFixture. Small
 * helpers build tracks under "/q/" from a string of letters and compare track lists by their
 * paths. FakeTrash stands in for the Trash so a test can choose which files fail to move and then
 * check the alert and the copies that stay. The Removal fixture imports real fixture files into
 * the managed folder first, so remove() acts on actual copies and their sidecars. Later imports
 * with recovering set check whether a kept or restored copy comes back.
 */
#include "importtestsupport.h"

#include "import/queueafterremoval.h"
#include "import/removal.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

Track trackAt(const QString& path)
{
    // The same string serves as the local-file URL and as the path, so tracks built twice from one
    // name compare equal by path.
    return Track(QUrl::fromLocalFile(path), path, unknownArtist, unknownAlbum, 60, nullptr);
}

// Each character becomes one track, so "abc" gives three tracks /q/a, /q/b, /q/c in that order,
// and an empty string gives an empty list.
QList<Track> tracksNamed(const QString& names)
{
    QList<Track> tracks;
    for (const QChar name : names)
        tracks.append(trackAt(QStringLiteral("/q/") + name));
    return tracks;
}

// The tracks' paths, to compare lists of tracks.
QStringList paths(const QList<Track>& tracks)
{
    QStringList result;
    for (const Track& track : tracks)
        result.append(track.path());
    return result;
}

// A missing track gives an empty string, which never equals a real path in the comparisons below.
QString pathOf(const std::optional<Track>& track)
{
    return track ? track->path() : QString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE only returns from this helper, so the calling test goes on after a failed write;
    // the path is printed to show which file failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << qPrintable(path);
}

// A Trash that refuses the files with the given names and otherwise deletes.
class FakeTrash final : public Trash {
public:
    explicit FakeTrash(QStringList refused)
        : m_refused(std::move(refused))
    {
    }
    // Only the file name is compared, so a refusal matches that name in any folder. A refused file
    // is left on disk and not recorded; any other path is recorded in call order before it is
    // deleted.
    bool moveToTrash(const QString& path) override
    {
        if (m_refused.contains(QFileInfo(path).fileName()))
            return false;
        moved.append(path);
        return QFile::remove(path);
    }
    QStringList moved;

private:
    QStringList m_refused;
};

class Removal : public ImportFixture {
protected:
    // Imports the files (fixture ":" relative path) and answers their tracks.
    QList<Track> imported(const QStringList& files)
    {
        // Each entry is split at its first colon, so "plain.mp3:in/a.mp3" places the fixture
        // plain.mp3 at in/a.mp3 in the scratch folder.
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(
                QUrl::fromLocalFile(place(file.section(QLatin1Char(':'), 0, 0), file.section(QLatin1Char(':'), 1))));
        import(urls);
        // This is the whole library, which holds only these imports because the fixture starts
        // each test with a new Player.
        return player().library();
    }
};

} // namespace

// In the second case the playing f at 5 and the earlier c at 2 both go, so index 5 becomes 3 and
// the entry after it is still g.
TEST(QueueAfterRemoval, KeepsTheNextEntryNext)
{
    const struct {
        const char* name;
        QString queue;
        int index;
        QString removed;
        QString queueAfter;
        int indexAfter;
    } cases[] = {
        { "playing first entry removed", QStringLiteral("abc"), 0, QStringLiteral("a"), QStringLiteral("bc"), -1 },
        { "playing and an earlier one removed", QStringLiteral("abcdefghij"), 5, QStringLiteral("fc"),
            QStringLiteral("abdeghij"), 3 },
        { "an earlier entry removed", QStringLiteral("abcd"), 2, QStringLiteral("a"), QStringLiteral("bcd"), 1 },
        { "a later entry removed", QStringLiteral("abcd"), 1, QStringLiteral("d"), QStringLiteral("abc"), 1 },
        { "nothing of the queue removed", QStringLiteral("ab"), 1, QStringLiteral("z"), QStringLiteral("ab"), 1 },
        { "index already -1", QStringLiteral("abc"), -1, QStringLiteral("a"), QStringLiteral("bc"), 0 },
        { "index past the end", QStringLiteral("abc"), 3, QStringLiteral("b"), QStringLiteral("ac"), 2 },
        { "everything removed", QStringLiteral("ab"), 1, QStringLiteral("ab"), QString(), -1 },
        { "empty queue", QString(), 0, QStringLiteral("a"), QString(), 0 },
    };
    for (const auto& c : cases) {
        // Removal is keyed by track id; a letter that is not in the queue, such as "z", leaves
        // both the queue and the index unchanged.
        QSet<QUrl> removed;
        for (const Track& track : tracksNamed(c.removed))
            removed.insert(track.id());
        const QueueAfterRemoval result = queueAfterRemoval(tracksNamed(c.queue), c.index, removed);
        EXPECT_EQ(paths(result.queue), paths(tracksNamed(c.queueAfter))) << c.name;
        EXPECT_EQ(result.queueIndex, c.indexAfter) << c.name;
    }
}

TEST_F(Removal, TakesTracksOutOfEveryListAndSaves)
{
    const QList<Track> tracks = imported({ QStringLiteral("plain.mp3:in/a.mp3"), QStringLiteral("plain.mp3:in/b.mp3"),
        QStringLiteral("plain.mp3:in/c.mp3") });
    ASSERT_EQ(tracks.size(), 3);
    const Track& a = tracks.at(0);
    const Track& b = tracks.at(1);
    const Track& c = tracks.at(2);
    // b becomes the current, selected and queued entry at index 1, so the removal has to clear it
    // from each place.
    player().queue = tracks;
    player().queueIndex = 1;
    player().history = { 0 };
    player().setCurrent(b);
    player().setPlaying(true);
    player().setDuration(2);
    player().setSelected(b);
    player().selectionQueue = tracks;
    // The request is kept so the test can check that removing the current track replaces it.
    const QUuid request = player().request;
    // Another saved path whose file is gone stays unavailable.
    player().savePaths({ path(QStringLiteral("gone.mp3")) });

    // Without a trash, the track leaves the library but its copy stays on disk.
    remove(player(), b);

    EXPECT_EQ(paths(player().library()), paths({ a, c }));
    EXPECT_EQ(paths(player().queue), paths({ a, c }));
    EXPECT_EQ(player().queueIndex, 0);
    EXPECT_TRUE(player().history.isEmpty());
    EXPECT_FALSE(player().current());
    EXPECT_FALSE(player().playing());
    EXPECT_EQ(player().duration(), 0);
    EXPECT_NE(player().request, request);
    EXPECT_FALSE(player().selected());
    EXPECT_EQ(paths(player().selectionQueue), paths({ a, c }));
    EXPECT_EQ(player().unavailableCount(), 1);
    // The gone path that was saved before stays after the remaining library paths and counts as
    // the one unavailable track.
    EXPECT_EQ(savedList(), (QStringList { a.path(), c.path(), path(QStringLiteral("gone.mp3")) }));
    EXPECT_FALSE(player().alert());
    // Without trashing the copy stays, and a recovery brings it back.
    EXPECT_TRUE(QFileInfo::exists(b.path()));
    import({ player().importRoot() }, false, true);
    EXPECT_EQ(player().library().size(), 3);
}

TEST_F(Removal, TrashesManagedCopiesAndNamesThoseThatStay)
{
    const QString outside = place(QStringLiteral("plain.mp3"), QStringLiteral("outside/o.mp3"));
    const QList<Track> copies = imported({ QStringLiteral("tagged.mp3:in/one.mp3"),
        QStringLiteral("tagged.mp3:in/two.mp3"), QStringLiteral("tagged.mp3:in/three.mp3") });
    ASSERT_EQ(copies.size(), 3);
    player().setLibrary(player().library() + QList<Track> { trackAt(outside) });
    // The library lists these copies as one, three, two, so two is taken from index 2; the assert
    // below checks that this holds.
    const Track& one = copies.at(0);
    const Track& two = copies.at(2);
    const Track& three = copies.at(1);
    ASSERT_TRUE(two.path().endsWith(QStringLiteral("/two.mp3")));
    // Giving one a metadata sidecar as well checks that both kinds of sidecar follow a copy into
    // the trash.
    writeFile(MediaStore::metadataSidecar(one.url()).toLocalFile(), "{}");
    player().setCurrent(three);
    player().queue = copies;
    player().queueIndex = 1;
    // Refusing three makes its move fail, so it must stay in the library, stay current and be
    // named in the alert.
    FakeTrash trash({ QStringLiteral("three.mp3") });

    // The outside track is not a managed copy: it leaves the library, but its file is not moved.
    remove(player(), { one, three, two, trackAt(outside) }, true, trash);

    // The sidecars go with their copies.
    EXPECT_EQ(trash.moved.join(u'\n').toStdString(),
        (QStringList { one.path(), MediaStore::sidecar(one.url()).toLocalFile(),
             MediaStore::metadataSidecar(one.url()).toLocalFile(), two.path(),
             MediaStore::sidecar(two.url()).toLocalFile() })
            .join(u'\n')
            .toStdString());
    EXPECT_EQ(player().alert(), QStringLiteral("Couldn’t move these copies to Trash: three.mp3"));
    EXPECT_EQ(paths(player().library()), paths({ three }));
    EXPECT_EQ(pathOf(player().current()), three.path()); // still playing
    EXPECT_EQ(paths(player().queue), paths({ three }));
    EXPECT_EQ(player().queueIndex, 0);
    EXPECT_EQ(savedList(), (QStringList { three.path() }));
    // The trashed copies' sidecars went with them; the outside file stays.
    EXPECT_EQ(managedFiles(),
        (QStringList { QStringLiteral("Kind of Blue/Miles Davis/.three.mp3.lyrio-cover"),
            QStringLiteral("Kind of Blue/Miles Davis/three.mp3") }));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(Removal, MovesCopiesToTheDesktopTrash)
{
    const QList<Track> copies = imported({ QStringLiteral("tagged.mp3:in/song.mp3") });
    ASSERT_EQ(copies.size(), 1);
    remove(player(), copies, true);
    EXPECT_TRUE(player().library().isEmpty());
    EXPECT_TRUE(managedFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/.local/share/Trash/files/song.mp3")));
    EXPECT_FALSE(player().alert());
}

TEST_F(Removal, ACopyBroughtBackFromTheTrashIsRecoveredWithItsSidecars)
{
    player().setAddFlacAndOpus(true);
    for (const QString& extension : {QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("opus")}) {
        SCOPED_TRACE(extension.toStdString());
        const QString song = QStringLiteral("song.") + extension;
        imported({QStringLiteral("tagged.%1:in/%2").arg(extension, song)});
        QList<Track> copies = player().library();
        // The library builds up across the loop, so only this round's song is kept.
        copies.removeIf([&](const Track& track) { return track.url().fileName() != song; });
        ASSERT_EQ(copies.size(), 1);
        const QUrl copy = copies.first().url();
        writeFile(MediaStore::metadataSidecar(copy).toLocalFile(),
            CDTrackMetadata { 4, QStringLiteral("Named"), QStringLiteral("Someone"), QStringLiteral("Somewhere") }
                .toJson());
        remove(player(), copies, true);
        const QString trash = home() + QStringLiteral("/.local/share/Trash/files/");
        // A sidecar lands in the trash under its hidden name, a dot plus the song name plus the
        // suffix; the listing is printed when it is missing.
        EXPECT_TRUE(QFileInfo::exists(trash + QLatin1Char('.') + song + QStringLiteral(".lyrio-cover")))
            << qPrintable(QDir(trash).entryList(QDir::Files | QDir::Hidden).join(u' '));
        EXPECT_TRUE(QFileInfo::exists(trash + QLatin1Char('.') + song + QStringLiteral(".lyrio-tags")));
        EXPECT_FALSE(QFileInfo::exists(copy.toLocalFile()));

        // The user restores the copy in the file manager, then recovers it.
        ASSERT_TRUE(QFile::rename(trash + song, copy.toLocalFile()));
        import({ player().importRoot() }, false, true);
        const auto recovered = std::find_if(player().library().cbegin(), player().library().cend(),
                                            [&](const Track& track) { return track.url() == copy; });
        ASSERT_NE(recovered, player().library().cend());
        EXPECT_EQ(recovered->title(), QStringLiteral("Named"));
        EXPECT_TRUE(recovered->art());
        // Recovery takes the tags sidecar back out of the trash and uses its title for the track.
        EXPECT_FALSE(QFileInfo::exists(trash + QLatin1Char('.') + song + QStringLiteral(".lyrio-tags")));
    }
}

TEST_F(Removal, AMissingManagedFileIsJustRemoved)
{
    const QList<Track> copies = imported({ QStringLiteral("plain.mp3:in/gone.mp3") });
    ASSERT_EQ(copies.size(), 1);
    QFile::remove(copies.first().path());
    // The file is already deleted, and the trash would refuse its name, yet the test expects the
    // track removed with no alert.
    FakeTrash trash({ QStringLiteral("gone.mp3") });
    remove(player(), copies, true, trash);
    EXPECT_TRUE(player().library().isEmpty());
    EXPECT_FALSE(player().alert());
    EXPECT_TRUE(savedList().isEmpty());
}
