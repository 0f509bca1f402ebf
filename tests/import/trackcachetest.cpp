#include "../media/mediatestsupport.h"
#include "waitfor.h"

#include "import/importer.h"
#include "import/trackcache.h"
#include "library/player.h"
#include "media/trackartwork.h"
#include "model/cdtrackmetadata.h"
#include "model/textorder.h"
#include "platform/fileidentity.h"
#include "platform/memorysettingsstore.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <functional>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// What a restore ends with, compared between a restore with the cache and
// one that reads every file.
struct Outcome {
    QStringList library; // path, names, duration and artwork digest per track
    int unavailableCount = 0;
    QStringList saved;

    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
    {
        return out << qPrintable(outcome.library.join(QLatin1Char('\n'))) << "\nunavailable "
                   << outcome.unavailableCount << "\nsaved " << qPrintable(outcome.saved.join(QLatin1Char(' ')));
    }
};

QString describe(const Track& track)
{
    const AlbumFacts& facts = track.facts();
    const auto number = [](const std::optional<int>& n) { return n ? QString::number(*n) : QStringLiteral("-"); };
    return QStringList{track.path(), track.title(), track.artist(), track.album(), QString::number(track.duration()),
        track.art() ? track.art()->sha256Hex() : QStringLiteral("-"), facts.albumArtist.value_or(QStringLiteral("-")),
        number(facts.disc), number(facts.number), number(facts.year), facts.compilation ? QStringLiteral("c") : QString()}
        .join(QLatin1Char('|'));
}

// Sets a file's modification time back to what it was, so only its change
// time (or inode) tells the new content apart.
void keepModificationTime(const QString& path, const struct stat& before)
{
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct stat statOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status;
}

// The same bytes with the title changed to another of the same length.
QByteArray retitled(const QByteArray& bytes)
{
    QByteArray changed = bytes;
    const qsizetype at = changed.indexOf("Blue in Green");
    EXPECT_GE(at, 0);
    changed.replace(at, 13, "Blue in Grey!");
    EXPECT_EQ(changed.size(), bytes.size());
    return changed;
}

class TrackCacheTest : public ScratchFolder {
protected:
    void SetUp() override { SettingsStore::setStandard(&standard); }
    void TearDown() override { SettingsStore::setStandard(nullptr); }

    // One start of the application: a new Player and Importer on the saved
    // settings, restored until the run and the cache writes have ended.
    // Reports the library as it stood after its first change.
    Outcome start(bool withCache, QStringList* firstLibrary = nullptr)
    {
        Player player(url(QStringLiteral("Lyrio")), defaults);
        Importer importer(player);
        if (withCache)
            importer.useTrackCache(cacheFile());
        QSignalSpy changes(&player, &Player::libraryChanged);
        bool first = true;
        QObject::connect(&player, &Player::libraryChanged, &player, [&] {
            if (first && firstLibrary) {
                for (const Track& track : player.library())
                    firstLibrary->append(describe(track));
            }
            first = false;
        });
        player.restore();
        EXPECT_TRUE(waitFor([&] { return !player.importing() && importer.trackCacheIdle(); }, 30000));
        m_changes = int(changes.count());
        Outcome outcome;
        for (const Track& track : player.library())
            outcome.library.append(describe(track));
        outcome.unavailableCount = player.unavailableCount();
        outcome.saved = defaults.textList(Player::libraryKey()).value_or(QStringList{});
        return outcome;
    }

    [[nodiscard]] QString cacheFile() const { return path(QStringLiteral("cache/Library.tracks")); }

    // A small library: tagged tracks with artwork, plain ones without, in
    // two folders.
    QStringList saveLibrary()
    {
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths.append(place(QStringLiteral("tagged.mp3"), QStringLiteral("music/a/%1.mp3").arg(i)));
            paths.append(place(QStringLiteral("plain.wav"), QStringLiteral("music/b/%1.wav").arg(i)));
        }
        paths.sort();
        defaults.setTextList(Player::libraryKey(), paths);
        return paths;
    }

    MemorySettingsStore defaults;
    MemorySettingsStore standard;
    int m_changes = 0;
};

TEST_F(TrackCacheTest, AnUnchangedLibraryAppearsAtOnceInOneAppend)
{
    const QStringList paths = saveLibrary();
    const Outcome full = start(false);
    ASSERT_EQ(full.library.size(), paths.size());
    ASSERT_TRUE(QFileInfo::exists(cacheFile()) == false);
    start(true);
    ASSERT_TRUE(QFileInfo::exists(cacheFile()));

    QStringList first;
    const auto written = fileIdentity(cacheFile());
    const Outcome cached = start(true, &first);
    EXPECT_EQ(cached, full);
    // Everything came in the first change, and nothing changed after it.
    EXPECT_EQ(first, full.library);
    EXPECT_EQ(m_changes, 1);
    // The file already held what the start would write.
    EXPECT_EQ(fileIdentity(cacheFile()), written);
}

TEST_F(TrackCacheTest, QuittingBeforeTheCheckEndsKeepsTheCacheWhole)
{
    const QStringList paths = saveLibrary();
    start(true);
    ASSERT_TRUE(QFileInfo::exists(cacheFile()));
    {
        // Quit as soon as the cached tracks are in: the check is still going,
        // and the writer writes what is due before it goes.
        Player player(url(QStringLiteral("Lyrio")), defaults);
        Importer importer(player);
        importer.useTrackCache(cacheFile());
        player.restore();
        ASSERT_TRUE(waitFor([&] { return player.library().size() == paths.size(); }, 30000));
    }
    const TrackCacheContents contents = readTrackCache(cacheFile(), {home(), path(QStringLiteral("Lyrio"))});
    EXPECT_EQ(contents.size(), paths.size());
}

TEST_F(TrackCacheTest, EndsWhereAFullRestoreEnds)
{
    struct Case {
        const char* name;
        std::function<void(const QStringList&)> change;
    };
    const QList<Case> cases{
        {"unchanged", [](const QStringList&) {}},
        {"a tag changed in place, same size and modification time",
            [](const QStringList& paths) {
                const QString target = paths.at(0);
                const struct stat before = statOf(target);
                const QByteArray bytes = retitled(contents(target));
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_EQ(file.write(bytes), bytes.size());
                file.close();
                keepModificationTime(target, before);
            }},
        {"a file deleted",
            [](const QStringList& paths) { ASSERT_TRUE(QFile::remove(paths.at(3))); }},
        {"a file replaced by another of the same size and time",
            [this](const QStringList& paths) {
                const QString target = paths.at(2);
                const struct stat before = statOf(target);
                const QString other = write(QStringLiteral("other.mp3"), retitled(contents(target)));
                ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(target).constData()), 0);
                keepModificationTime(target, before);
            }},
        {"a file that cannot be read any more",
            [this](const QStringList& paths) {
                ASSERT_TRUE(QFile::remove(paths.at(1)));
                write(QStringLiteral("music/b/0.wav"), "not audio");
            }},
        {"a cover image added beside tracks without artwork",
            [this](const QStringList&) {
                place(QStringLiteral("cover.png"), QStringLiteral("music/b/cover.png"));
            }},
        {"a saved path without an entry in the middle",
            [this](const QStringList& paths) {
                QStringList saved = paths;
                saved.append(place(QStringLiteral("plain.mp3"), QStringLiteral("music/a/25.mp3")));
                saved.sort();
                defaults.setTextList(Player::libraryKey(), saved);
            }},
        {"a saved path that became a folder",
            [this](const QStringList& paths) {
                ASSERT_TRUE(QFile::remove(paths.at(0)));
                place(QStringLiteral("plain.mp3"), QStringLiteral("music/a/0.mp3/inner.mp3"));
            }},
        {"the artwork cache emptied",
            [](const QStringList&) {
                ASSERT_TRUE(QDir(artworkCacheFolder()).removeRecursively());
            }},
        {"a corrupt cache",
            [this](const QStringList&) {
                QFile file(cacheFile());
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                QByteArray bytes = file.readAll();
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                file.seek(0);
                file.write(bytes);
            }},
        {"a truncated cache",
            [this](const QStringList&) {
                ASSERT_TRUE(QFile(cacheFile()).resize(QFileInfo(cacheFile()).size() - 7));
            }},
        {"a cache of another library",
            [this](const QStringList& paths) {
                defaults.setTextList(Player::libraryKey(),
                    {place(QStringLiteral("tagged.m4a"), QStringLiteral("elsewhere/x.m4a")), paths.at(5)});
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path(QStringLiteral("music"))).removeRecursively();
        QFile::remove(cacheFile());
        const QStringList paths = saveLibrary();
        start(true); // writes the cache
        c.change(paths);
        // Both start from the same settings (a restore may save new paths).
        const QStringList saved = defaults.textList(Player::libraryKey()).value_or(QStringList{});
        const Outcome full = start(false);
        defaults.setTextList(Player::libraryKey(), saved);
        const Outcome cached = start(true);
        EXPECT_EQ(cached, full);
        // And the cache written after it serves the next start as well.
        EXPECT_EQ(start(true), full);
        EXPECT_EQ(m_changes, 1);
    }
}

TEST_F(TrackCacheTest, RestoresKeepTheirOrderAndTheRetryItsBehaviour)
{
    const QStringList paths = saveLibrary();
    start(true);
    // Gone at start-up, back for the retry.
    const QByteArray kept = contents(paths.at(4));
    ASSERT_TRUE(QFile::remove(paths.at(4)));

    Player player(url(QStringLiteral("Lyrio")), defaults);
    Importer importer(player);
    importer.useTrackCache(cacheFile());
    player.restore();
    ASSERT_TRUE(waitFor([&] { return !player.importing(); }, 30000));
    EXPECT_EQ(player.library().size(), paths.size() - 1);
    EXPECT_EQ(player.unavailableCount(), 1);

    write(QStringLiteral("music/b/0.wav"), kept);
    ASSERT_TRUE(QFileInfo::exists(paths.at(4)));
    player.restore();
    ASSERT_TRUE(waitFor([&] { return !player.importing() && importer.trackCacheIdle(); }, 30000));
    EXPECT_EQ(player.unavailableCount(), 0);
    ASSERT_EQ(player.library().size(), paths.size());
    // The retry appends what came back, as without a cache.
    EXPECT_EQ(player.library().last().path(), paths.at(4));
}

TEST_F(TrackCacheTest, AnImportAfterAStartFromTheCacheKeepsTheRestoredTracksCached)
{
    // The restore of an unchanged library leaves the cache's entries as the
    // file holds them; the import's change must still write them all.
    saveLibrary();
    start(true);
    const TrackCacheScope scope{home(), path(QStringLiteral("Lyrio"))};
    ASSERT_EQ(readTrackCache(cacheFile(), scope).size(), 8);
    place(QStringLiteral("plain.wav"), QStringLiteral("in/New/n.wav"));
    {
        Player player(url(QStringLiteral("Lyrio")), defaults);
        Importer importer(player);
        importer.useTrackCache(cacheFile());
        player.restore();
        ASSERT_TRUE(waitFor([&] { return !player.importing() && importer.trackCacheIdle(); }, 30000));
        player.add({url(QStringLiteral("in"))}, false, false);
        ASSERT_TRUE(waitFor([&] { return !player.importing() && importer.trackCacheIdle(); }, 30000));
        ASSERT_EQ(player.library().size(), 9);
    }
    EXPECT_EQ(readTrackCache(cacheFile(), scope).size(), 9);
    const Outcome cached = start(true);
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(cached, start(false));
}

TEST_F(TrackCacheTest, ImportedCopiesServeTheNextStartAsReadingThemWould)
{
    saveLibrary();
    // Copies whose own read gives their source's track, and copies whose
    // name or folder makes their read differ from it.
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/Tagged/t.mp3"));
    // The same bytes again: the first copy is the track.
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/Again/t.mp3"));
    // Untagged, one name twice in one album: the second copy's name, and
    // so its title, gets " (2)".
    place(QStringLiteral("plain.mp3"), QStringLiteral("in/d1/Same/p.mp3"));
    place(QStringLiteral("cbr.mp3"), QStringLiteral("in/d2/Same/p.mp3"));
    // An album named after a folder that is no path component as it is.
    place(QStringLiteral("plain.mp3"), QStringLiteral("in/Live: 1975 /l.mp3"));
    // Names from a names sidecar, which the copy does not get.
    place(QStringLiteral("plain.wav"), QStringLiteral("in/Disc/n.wav"));
    write(QStringLiteral("in/Disc/.n.wav.lyrio-tags"),
        CDTrackMetadata { 1, QStringLiteral("Named"), QStringLiteral("Someone"), QStringLiteral("Disc") }.toJson());
    // Artwork from a cover beside the source.
    place(QStringLiteral("plain.aif"), QStringLiteral("in/Covered/c.aif"));
    place(QStringLiteral("cover.png"), QStringLiteral("in/Covered/cover.png"));
    // No artwork, but a cover waits beside where the copy goes.
    place(QStringLiteral("plain.m4a"), QStringLiteral("in/Waiting/w.m4a"));
    place(QStringLiteral("cover.jpg"), QStringLiteral("Lyrio/Waiting/Unknown Artist/cover.jpg"));
    // Forty copies into one folder, over two chunks: each copy changes the
    // folder the copies before it were stamped with.
    const QByteArray wave = contents(fixture(QStringLiteral("plain.wav")));
    for (int i = 0; i < 40; ++i) {
        QByteArray variant = wave;
        variant[variant.size() - 1 - i] = char(variant[variant.size() - 1 - i] ^ 1);
        write(QStringLiteral("in/Big/%1.wav").arg(i, 2, 10, QLatin1Char('0')), variant);
    }
    {
        Player player(url(QStringLiteral("Lyrio")), defaults);
        Importer importer(player);
        importer.useTrackCache(cacheFile());
        player.restore();
        player.add({ url(QStringLiteral("in")) }, false, false);
        ASSERT_TRUE(waitFor([&] { return !player.importing() && importer.trackCacheIdle(); }, 30000));
        ASSERT_EQ(player.library().size(), 8 + 47);
    }
    // Every track is in the cache, as a read of its file gives it: the next
    // start shows them all in one append and reads nothing.
    const TrackCacheScope scope{home(), path(QStringLiteral("Lyrio"))};
    EXPECT_EQ(readTrackCache(cacheFile(), scope).size(), 8 + 47);
    const Outcome cached = start(true);
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(cached, start(false));
}

TEST_F(TrackCacheTest, TracksAreKeptInTheOrderARestoreListsThem)
{
    // Library order, as imports leave it, is not the saved paths' order.
    const TrackCacheScope scope{home(), path(QStringLiteral("Lyrio"))};
    QList<CachedTrack> tracks;
    QStringList paths;
    for (const QString& name : {QStringLiteral("t/b.wav"), QStringLiteral("t/C.wav"), QStringLiteral("t/a.wav")}) {
        const QString file = place(QStringLiteral("plain.wav"), name);
        const auto stamp = trackStamp(file);
        const auto track = Track::read(QUrl::fromLocalFile(file), false, url(QStringLiteral("Lyrio")));
        ASSERT_TRUE(stamp && track);
        tracks.append(CachedTrack{*track, *stamp});
        paths.append(track->path());
    }
    sortPlainText(paths);
    QStringList decoded;
    for (const CachedTrack& cached : decodeTrackCache(encodeTrackCache(tracks, scope), scope))
        decoded.append(cached.track.path());
    EXPECT_EQ(decoded, paths);
}

TEST_F(TrackCacheTest, TracksHoldTheSavedPathsOwnTextsOnceTheyAreTold)
{
    const TrackCacheScope scope{home(), path(QStringLiteral("Lyrio"))};
    QList<CachedTrack> tracks;
    for (const QString& name : {QStringLiteral("t/a.wav"), QStringLiteral("t/b.wav")}) {
        const QString file = place(QStringLiteral("plain.wav"), name);
        const auto stamp = trackStamp(file);
        const auto track = Track::read(QUrl::fromLocalFile(file), false, url(QStringLiteral("Lyrio")));
        ASSERT_TRUE(stamp && track);
        tracks.append(CachedTrack{*track, *stamp});
    }
    const QByteArray bytes = encodeTrackCache(tracks, scope);
    // A text of its own, equal to the first track's path; the second path is
    // not among the saved ones.
    const QString saved = QString(tracks.at(0).track.path()).append(QLatin1Char('x')).chopped(1);
    QPromise<QSet<QString>> told;
    QFuture<TrackCacheContents> decoding
        = QtConcurrent::run([&bytes, &scope, texts = told.future()] { return decodeTrackCache(bytes, scope, texts); });
    told.start();
    told.addResult(QSet<QString>{saved});
    told.finish();
    const TrackCacheContents decoded = decoding.result();
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded.at(0).track.path().constData(), saved.constData());
    EXPECT_EQ(decoded.at(0).track.url(), tracks.at(0).track.url());
    EXPECT_EQ(decoded.at(1).track.path(), tracks.at(1).track.path());

    // Never told: the tracks hold texts of their own.
    std::optional<QPromise<QSet<QString>>> untold(std::in_place);
    const QFuture<QSet<QString>> never = untold->future();
    untold.reset();
    const TrackCacheContents own = decodeTrackCache(bytes, scope, never);
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(own.at(0).track.path(), saved);
    EXPECT_NE(own.at(0).track.path().constData(), saved.constData());
}

TEST_F(TrackCacheTest, AlbumFactsAreKeptAndAFormerFormatIsNeverRead)
{
    const TrackCacheScope scope { home(), path(QStringLiteral("Lyrio")) };
    QList<CachedTrack> tracks;
    for (const QString& name : {QStringLiteral("facts-v23.mp3"), QStringLiteral("plain.wav")}) {
        const QString file = place(name, QStringLiteral("t/") + name);
        const auto stamp = trackStamp(file);
        const auto track = Track::read(QUrl::fromLocalFile(file), false, url(QStringLiteral("Lyrio")));
        ASSERT_TRUE(stamp && track);
        tracks.append(CachedTrack{*track, *stamp});
    }
    ASSERT_TRUE(tracks.first().track.facts().albumArtist);
    const QByteArray bytes = encodeTrackCache(tracks, scope);
    const TrackCacheContents decoded = decodeTrackCache(bytes, scope);
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded.at(0).track.facts(), tracks.at(0).track.facts());
    EXPECT_EQ(decoded.at(1).track.facts(), AlbumFacts{});
    // A cache of the format before the facts has version 1 after the magic.
    QByteArray former = bytes;
    former[8] = 1;
    EXPECT_TRUE(decodeTrackCache(former, scope).isEmpty());
}

TEST_F(TrackCacheTest, DecodingIsAllOrNothing)
{
    const QString file = place(QStringLiteral("tagged.mp3"), QStringLiteral("t/x.mp3"));
    const auto stamp = trackStamp(file);
    ASSERT_TRUE(stamp);
    const auto track = Track::read(QUrl::fromLocalFile(file), false, url(QStringLiteral("Lyrio")));
    ASSERT_TRUE(track && track->art());
    const TrackCacheScope scope{home(), path(QStringLiteral("Lyrio"))};
    const QByteArray bytes = encodeTrackCache({CachedTrack{*track, *stamp}}, scope);

    const TrackCacheContents decoded = decodeTrackCache(bytes, scope);
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(describe(decoded.first().track), describe(*track));
    EXPECT_EQ(decoded.first().stamp, *stamp);

    EXPECT_TRUE(decodeTrackCache(bytes, {home(), path(QStringLiteral("Other"))}).isEmpty());
    QByteArray otherVersion = bytes;
    otherVersion[8] = char(otherVersion[8] + 1);
    EXPECT_TRUE(decodeTrackCache(otherVersion, scope).isEmpty());
    for (qsizetype cut = 0; cut < bytes.size(); cut += 7)
        EXPECT_TRUE(decodeTrackCache(bytes.first(cut), scope).isEmpty()) << cut;
    QByteArray longer = bytes + QByteArray(1, '\0');
    EXPECT_TRUE(decodeTrackCache(longer, scope).isEmpty());
}

} // namespace
