#include "import/importer.h"

#include "import/applyingpace.h"
#include "import/chunkpipeline.h"
#include "import/discchunkreader.h"
#include "import/importchunk.h"
#include "import/importreport.h"
#include "import/removal.h"
#include "library/player.h"
#include "media/mediastore.h"
#include "model/textorder.h"
#include "platform/backgroundpools.h"
#include "platform/standardfolders.h"
#include "platform/trashrestore.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QtConcurrent>

namespace lyrio {

namespace {

// The sidecars that went to the Trash with their copies come back with them
// when the copies are recovered; restoring a copy from the Trash by hand
// leaves its hidden sidecars there.
void restoreSidecars(const QList<QUrl>& copies)
{
    QStringList sidecars;
    for (const QUrl& copy : copies)
        sidecars << MediaStore::sidecar(copy).toLocalFile() << MediaStore::metadataSidecar(copy).toLocalFile();
    (void)restoreFromTrash(sidecars);
}

constexpr qsizetype chunkSize = 32;
// CD tracks are encoded one at a time, each appended as soon as it is done.
constexpr qsizetype discChunkSize = 1;
// The run holds the main thread for about this long at most: chunks read
// already are applied back to back (the window then redraws once for them
// all) until this much time has passed, then the event loop has its turn.
constexpr qint64 sliceMs = 2;

// The entries of the next chunk; first a turn for the event loop when the
// run has held the main thread for a slice. `slice` runs from the moment
// the run last got the main thread back.
QCoro::Task<QList<ChunkEntry>> nextChunk(ChunkPipeline& pipeline, qsizetype chunk, QElapsedTimer& slice)
{
    const bool waits = !pipeline.ready(chunk);
    if (!waits && slice.elapsed() >= sliceMs) {
        QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await turn;
        slice.restart();
    }
    QCoro::Task<QList<ChunkEntry>> taking = pipeline.take(chunk);
    QList<ChunkEntry> entries = co_await taking;
    if (waits)
        slice.restart();
    co_return entries;
}

// When tracks read are applied to the library (appliesNow).
class Applying {
public:
    Applying() { m_since.start(); }
    [[nodiscard]] bool due(qsizetype librarySize, qsizetype waiting) const
    {
        return appliesNow(librarySize, waiting, m_since.elapsed());
    }
    void applied() { m_since.restart(); }

private:
    QElapsedTimer m_since;
};

// From this many tracks on, their listing entries and the order of their
// paths are made on another thread before they are appended.
constexpr qsizetype prepareFrom = 256;

struct AppendPrepared {
    TrackIndex::Prepared index;
    QStringList paths; // of the tracks, in plain text order
};

QStringList sortedPaths(const QList<Track>& tracks)
{
    QStringList paths;
    paths.reserve(tracks.size());
    for (const Track& track : tracks)
        paths.append(track.path());
    sortPlainText(paths);
    return paths;
}

QSet<QUrl> libraryIds(const QList<Track>& library)
{
    QSet<QUrl> ids;
    ids.reserve(library.size());
    for (const Track& track : library)
        ids.insert(track.id());
    return ids;
}

// A library's ids, kept while the library stays the same list. The list
// held here shares the library's data, so that data cannot change: an
// equal data pointer means an unchanged library.
class LibraryIds {
public:
    // With the ids of the tracks waiting to be appended as well.
    QSet<QUrl>& of(const QList<Track>& library, const QList<Track>& waiting)
    {
        if (!m_valid || library.constData() != m_library.constData() || library.size() != m_library.size()) {
            m_ids = libraryIds(library);
            for (const Track& track : waiting)
                m_ids.insert(track.id());
            m_library = library;
            m_valid = true;
        }
        return m_ids;
    }

    // After the tracks whose ids of() gained were appended: the library is
    // the old one and those, unless something else changed it as well.
    void follow(const QList<Track>& library, qsizetype appended)
    {
        m_valid = library.size() == m_library.size() + appended && m_ids.size() == library.size();
        m_library = library;
    }

private:
    QList<Track> m_library;
    QSet<QUrl> m_ids;
    bool m_valid = false;
};

QCoro::Task<QList<ChunkEntry>> unreadable(qsizetype count) { co_return QList<ChunkEntry>(count); }

QSet<QString> libraryPaths(const QList<Track>& library)
{
    QSet<QString> paths;
    paths.reserve(library.size());
    for (const Track& track : library)
        paths.insert(track.path());
    return paths;
}

// The cached tracks of a restoring job's files, in the job's order. Only
// this is on the way to showing the library; the rest waits until then.
struct CacheSplit {
    QList<CachedTrack> cached;
    QList<Track> tracks; // of `cached`
};

CacheSplit splitByCache(const QList<QUrl>& candidates, const TrackCacheContents& contents)
{
    // The cache keeps its tracks in the order in which a restore lists the
    // saved paths, so for an unchanged library they match one by one; only
    // from the first difference on are the candidates looked up by path.
    QList<const CachedTrack*> entries;
    entries.reserve(candidates.size());
    qsizetype matched = 0;
    while (matched < candidates.size() && matched < contents.size()
           && candidates.at(matched) == contents.at(matched).track.url()) {
        entries.append(&contents.at(matched));
        ++matched;
    }
    if (matched < candidates.size()) {
        QHash<QString, const CachedTrack*> byPath;
        byPath.reserve(contents.size());
        for (const CachedTrack& cached : contents)
            byPath.insert(cached.track.path(), &cached);
        for (qsizetype i = matched; i < candidates.size(); ++i) {
            if (const CachedTrack* entry = byPath.value(candidates.at(i).toLocalFile()))
                entries.append(entry);
        }
    }
    CacheSplit split;
    split.cached.reserve(entries.size());
    split.tracks.reserve(entries.size());
    for (const CachedTrack* entry : entries) {
        split.cached.append(*entry);
        split.tracks.append(entry->track);
    }
    return split;
}

// What a restore learns by checking the cached tracks: which files changed
// (or are gone), which did not, and the paths of the job.
struct CacheCheck {
    QSet<QString> changed;
    QSet<QString> unchanged;
    QSet<QString> jobPaths;
};

// Checks the cached tracks against their files: one stat per file and one
// per folder, no reads.
CacheCheck checkCached(const QList<CachedTrack>& cached, const QList<QUrl>& candidates)
{
    CacheCheck check;
    QHash<QString, std::optional<FileIdentity>> folders;
    check.unchanged.reserve(cached.size());
    for (const CachedTrack& entry : cached) {
        const QString& path = entry.track.path();
        const auto file = fileIdentity(path);
        if (!file || *file != entry.stamp.file) {
            check.changed.insert(path);
            continue;
        }
        const QString folder = folderOf(path);
        auto known = folders.constFind(folder);
        if (known == folders.cend())
            known = folders.insert(folder, fileIdentity(folder));
        if (*known != entry.stamp.folder)
            check.changed.insert(path);
        else
            check.unchanged.insert(path);
    }
    check.jobPaths.reserve(candidates.size());
    for (const QUrl& url : candidates)
        check.jobPaths.insert(url.toLocalFile());
    return check;
}

// The library after a restoring chunk: tracks of `replaced` paths take the
// place of the old ones, and the added tracks (in path order) go among the
// job's tracks where path order puts them, as if the job had read every
// file in order. A library that does not hold tracks of the job after the
// added ones simply grows at the end.
QList<Track> mergedLibrary(const QList<Track>& library, const QHash<QString, Track>& replaced,
    const QList<Track>& added, const QSet<QString>& jobPaths)
{
    if (replaced.isEmpty()) {
        auto last = std::find_if(library.crbegin(), library.crend(),
            [&jobPaths](const Track& track) { return jobPaths.contains(track.path()); });
        if (last == library.crend() || added.isEmpty() || plainTextLess(last->path(), added.first().path()))
            return library + added;
    }
    QList<Track> merged;
    merged.reserve(library.size() + added.size());
    auto next = added.cbegin();
    for (const Track& track : library) {
        if (jobPaths.contains(track.path())) {
            for (; next != added.cend() && plainTextLess(next->path(), track.path()); ++next)
                merged.append(*next);
        }
        merged.append(replaced.value(track.path(), track));
    }
    for (; next != added.cend(); ++next)
        merged.append(*next);
    return merged;
}

} // namespace

Importer::Importer(Player& player, DiscChunkReader* discReader)
    : m_player(player)
    , m_discReader(discReader)
{
    m_player.setImportRunner(this);
}

Importer::~Importer()
{
    *m_alive = false;
    m_player.setImportRunner(nullptr);
}

void Importer::startRun()
{
    // The run goes on by itself; its task object is not needed.
    static_cast<void>(run());
}

QCoro::Task<> Importer::run()
{
    const std::shared_ptr<bool> alive = m_alive;
    for (;;) {
        while (!m_player.pending.isEmpty()) {
            ImportJob job = m_player.pending.takeFirst();
            try {
                QCoro::Task<> processing = process(std::move(job));
                co_await processing;
            } catch (const std::exception&) {
                // Only exhaustion gets here (reading never throws): the job
                // is given up, and the run goes on with the next one.
            }
            if (!*alive)
                co_return;
        }
        // A pass over a large library: counted on another thread, and the
        // run ends in an event of its own.
        const QList<Track> library = m_player.library();
        const QSet<QString> saved = m_player.savedPaths();
        QFuture<int> counting = QtConcurrent::run(
            &utilityPool(), [library, saved] { return countUnavailable(saved, library); });
        int unavailable = co_await counting;
        if (!*alive)
            co_return;
        if (!m_player.pending.isEmpty())
            continue;
        // Unless a removal changed them meanwhile.
        if (m_player.library().constData() != library.constData() || m_player.savedPaths().size() != saved.size())
            unavailable = countUnavailable(m_player.savedPaths(), m_player.library());
        m_player.setUnavailableCount(unavailable);
        QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await turn;
        if (!*alive)
            co_return;
        if (m_player.pending.isEmpty())
            break;
    }
    m_player.setImporting(false);
}

void Importer::useTrackCache(const QString& file)
{
    useTrackCache(TrackCacheLoad(file, {folders::home(), m_player.importRoot().toLocalFile()}));
}

void Importer::useTrackCache(TrackCacheLoad load)
{
    m_cache = std::make_unique<TrackCacheWriter>(
        std::move(load), [this] { return m_player.library(); }, [this] { return m_player.importing(); });
    QObject::connect(&m_player, &Player::libraryChanged, m_cache.get(), &TrackCacheWriter::changed);
    QObject::connect(&m_player, &Player::importingChanged, m_cache.get(), [this] {
        if (!m_player.importing())
            m_cache->runEnded();
    });
}

QCoro::Task<> Importer::process(ImportJob job)
{
    if (job.restoring && m_cache) {
        QCoro::Task<> restoring = restoreWithCache(std::move(job));
        co_await restoring;
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    const bool disc = !job.disc.isEmpty();
    // An audio-CD job names its tracks itself: there is nothing to scan.
    QList<QUrl> discovered = job.urls;
    if (!disc) {
        // Awaited as a named value: g++ 12 destroys temporaries of a co_await
        // expression twice.
        QFuture<QList<QUrl>> scan = QtConcurrent::run(&utilityPool(), [urls = job.urls, recovering = job.recovering, formats = job.formats] {
            QList<QUrl> found = Track::discover(urls, formats);
            if (recovering)
                restoreSidecars(found);
            return found;
        });
        discovered = co_await scan;
        if (!*alive)
            co_return;
    }

    QList<QUrl> candidates = discovered;
    if (job.restoring) {
        const QSet<QUrl> loaded = libraryIds(m_player.library());
        candidates.removeIf([&loaded](const QUrl& url) { return loaded.contains(url); });
    }
    const bool copy = !job.restoring && !job.recovering;

    JobReport outcome;
    // The ids of the library as it was when last looked at. Building them
    // costs a pass over the whole library, so they are carried from chunk to
    // chunk and built again only when someone else changed the library.
    LibraryIds known;
    const qsizetype size = disc ? discChunkSize : chunkSize;
    std::optional<ChunkPipeline> pipeline;
    if (!disc)
        pipeline.emplace(candidates, copy, m_player.importRoot(), job.formats, chunkSize);
    QElapsedTimer slice;
    slice.start();
    Applying applying;
    QList<Track> waiting;
    for (qsizetype start = 0; start < candidates.size(); start += size) {
        const QList<QUrl> files = candidates.mid(start, size);
        if (disc)
            m_player.setDiscProgress(DiscProgress{int(start), int(candidates.size())});
        QCoro::Task<QList<ChunkEntry>> reading
            = disc ? readDiscChunk(files, job) : nextChunk(*pipeline, start / size, slice);
        const QList<ChunkEntry> entries = co_await reading;
        if (!*alive)
            co_return;
        // Tracks may have been added or removed while the chunk was read.
        const QList<Track> tracks = newTracksOfChunk(files, entries, known.of(m_player.library(), waiting), outcome);
        noteCached(entries, tracks);
        waiting.append(tracks);
        // CD tracks, each minutes of encoding, appear as soon as they are done.
        if (disc || start + size >= candidates.size() || applying.due(m_player.library().size(), waiting.size())) {
            const qsizetype appended = waiting.size();
            QCoro::Task<bool> appending = append(std::exchange(waiting, {}), outcome);
            if (!co_await appending)
                co_return;
            known.follow(m_player.library(), appended);
            applying.applied();
        }
    }
    if (disc) {
        m_player.setDiscProgress(std::nullopt);
        if (outcome.failures.isEmpty())
            m_player.setAlert(QStringLiteral("Imported %1 of %2 CD tracks.").arg(outcome.added).arg(candidates.size()));
    }
    if (!job.restoring)
        report(!discovered.isEmpty(), outcome);
}

QCoro::Task<QList<ChunkEntry>> Importer::readDiscChunk(const QList<QUrl>& files, const ImportJob& job)
{
    if (!m_discReader)
        return unreadable(files.size());
    return m_discReader->read(files, m_player.importRoot(), job.disc, job.encoding);
}

QCoro::Task<> Importer::restoreWithCache(ImportJob job)
{
    const std::shared_ptr<bool> alive = m_alive;
    QList<QUrl> candidates = job.urls;
    const QSet<QUrl> loaded = libraryIds(m_player.library());
    candidates.removeIf([&loaded](const QUrl& url) { return loaded.contains(url); });

    // The cached tracks at once, in one append, in the job's order.
    QFuture<CacheSplit> splitting = QtConcurrent::run(&utilityPool(), [candidates, contents = m_cache->contents()] {
        return splitByCache(candidates, *contents.result());
    });
    const CacheSplit split = co_await splitting;
    if (!*alive)
        co_return;
    JobReport outcome;
    // Until the check below, the cached tracks keep the entries the cache
    // had: a write made meanwhile (the application quitting, say) must leave
    // them in the cache.
    m_cache->note(split.cached);
    // Their paths are saved paths already.
    if (!split.tracks.isEmpty())
        m_player.setLibrary(m_player.library() + split.tracks);

    // Then what changed since, read as without a cache.
    QFuture<CacheCheck> checking = QtConcurrent::run(
        &utilityPool(), [cached = split.cached, candidates] { return checkCached(cached, candidates); });
    const CacheCheck check = co_await checking;
    if (!*alive)
        co_return;
    const QSet<QString>& changed = check.changed;
    const QSet<QString>& jobPaths = check.jobPaths;
    m_cache->forget(QStringList(changed.cbegin(), changed.cend()));
    candidates.removeIf([&check](const QUrl& url) { return check.unchanged.contains(url.toLocalFile()); });
    QFuture<QList<QUrl>> scan
        = QtConcurrent::run(&utilityPool(), [urls = std::move(candidates), formats = job.formats] {
        return Track::discover(urls, formats);
    });
    const QList<QUrl> discovered = co_await scan;
    if (!*alive)
        co_return;

    // Changed files that are no longer there leave the library.
    QSet<QString> gone = changed;
    for (const QUrl& url : discovered)
        gone.remove(url.toLocalFile());
    QSet<QUrl> leaving;
    for (const QString& path : gone)
        leaving.insert(QUrl::fromLocalFile(path));
    if (!leaving.isEmpty())
        takeOut(m_player, leaving);

    QSet<QString> known = libraryPaths(m_player.library());
    ChunkPipeline pipeline(discovered, false, m_player.importRoot(), job.formats, chunkSize);
    QElapsedTimer slice;
    slice.start();
    Applying applying;
    // Read, waiting to be applied.
    QHash<QString, Track> replaced;
    QList<Track> added;
    for (qsizetype chunk = 0; chunk < pipeline.chunkCount(); ++chunk) {
        const QList<QUrl> files = pipeline.files(chunk);
        QCoro::Task<QList<ChunkEntry>> reading = nextChunk(pipeline, chunk, slice);
        const QList<ChunkEntry> entries = co_await reading;
        if (!*alive)
            co_return;
        QSet<QUrl> unreadable;
        QList<Track> read;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const ChunkEntry& entry = entries.at(i);
            const QString path = files.at(i).toLocalFile();
            if (changed.contains(path)) {
                // Unless it was removed from the library meanwhile.
                if (!known.contains(path))
                    continue;
                if (entry.track) {
                    replaced.insert(path, *entry.track);
                    read.append(*entry.track);
                } else {
                    unreadable.insert(files.at(i));
                }
            } else if (entry.track && !known.contains(entry.track->path())) {
                known.insert(entry.track->path());
                added.append(*entry.track);
                read.append(*entry.track);
            }
        }
        for (const QUrl& url : unreadable)
            known.remove(url.toLocalFile());
        if (!unreadable.isEmpty())
            takeOut(m_player, unreadable);
        noteCached(entries, read);
        if (chunk + 1 < pipeline.chunkCount()
            && !applying.due(m_player.library().size(), replaced.size() + added.size()))
            continue;
        if (!replaced.isEmpty() || !added.isEmpty())
            m_player.setLibrary(mergedLibrary(m_player.library(), replaced, added, jobPaths));
        remember(added, outcome);
        replaced.clear();
        added.clear();
        applying.applied();
    }
}

void Importer::noteCached(const QList<ChunkEntry>& entries, const QList<Track>& tracks)
{
    if (!m_cache)
        return;
    QHash<QString, const CachedTrack*> cached;
    QList<FolderStep> steps;
    for (const ChunkEntry& entry : entries) {
        if (entry.cached)
            cached.insert(entry.cached->track.path(), &*entry.cached);
        if (entry.step)
            steps.append(*entry.step);
    }
    QList<CachedTrack> noted;
    QStringList forgotten;
    for (const Track& track : tracks) {
        if (const CachedTrack* entry = cached.value(track.path()))
            noted.append(*entry);
        else
            forgotten.append(track.path());
    }
    // The steps after the entries: a step moves the entries made before it.
    m_cache->note(noted);
    m_cache->forget(forgotten);
    m_cache->step(steps);
}

QCoro::Task<bool> Importer::append(QList<Track> tracks, JobReport& report)
{
    if (tracks.isEmpty())
        co_return true;
    const std::shared_ptr<bool> alive = m_alive;
    AppendPrepared prepared;
    if (tracks.size() >= prepareFrom) {
        QFuture<AppendPrepared> preparing = QtConcurrent::run(&utilityPool(),
            [tracks, names = m_player.names(), locale = m_player.collationLocale(), sort = m_player.sort()] {
                return AppendPrepared{TrackIndex::prepare(tracks, names, locale, sort), sortedPaths(tracks)};
            });
        prepared = co_await preparing;
        if (!*alive)
            co_return false;
    }
    m_player.appendToLibrary(tracks, prepared.index);
    if (tracks.size() >= prepareFrom) {
        // Saving goes to an event of its own: the window follows the
        // change first.
        QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await turn;
        if (!*alive)
            co_return false;
    }
    m_player.savePaths(prepared.paths.isEmpty() ? sortedPaths(tracks) : prepared.paths);
    report.added += int(tracks.size());
    co_return true;
}

void Importer::remember(const QList<Track>& tracks, JobReport& report)
{
    if (tracks.isEmpty())
        return;
    m_player.savePaths(sortedPaths(tracks));
    report.added += int(tracks.size());
}

void Importer::report(bool discoveredAny, const JobReport& report)
{
    if (report.added > 0) {
        m_player.setQuery(QString());
        m_player.clearVisibleCaches();
        m_player.setImportRevision(m_player.importRevision() + 1);
    }
    if (const auto message = jobMessage(discoveredAny, report))
        m_player.setAlert(*message);
}

} // namespace lyrio
