#include "import/trackcachewriter.h"

#include "platform/atomicwrite.h"
#include "platform/backgroundpools.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>

namespace lyrio {

namespace {
// While an import runs: at least this long between the starts of two writes,
constexpr qint64 importSpacingMs = 3000;
// and at least this many times as long as the last write took.
constexpr qint64 durationFactor = 5;

// A process killed during a write leaves its temporary file beside the
// cache (a hidden name: "." + the file's name + "." + a random suffix).
void removeUnfinishedWrites(const QString& file)
{
    const QFileInfo info(file);
    QDir folder = info.dir();
    const QStringList names = folder.entryList(
        {QLatin1Char('.') + info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        folder.remove(name);
}

bool sameEntries(const QList<CachedTrack>& a, const QList<CachedTrack>& b)
{
    // Copies of one list (the entries of an unchanged library are the
    // written list itself) need no walk.
    if (a.size() == b.size() && a.constData() == b.constData())
        return true;
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const CachedTrack& x, const CachedTrack& y) { return x.track.isCopyOf(y.track) && x.stamp == y.stamp; });
}

} // namespace

// The noted entries, which start empty. A start-up's restore of an unchanged
// library notes exactly what the file holds, in its order, and the library
// then lists the same tracks in that order: until something else happens,
// the entries are the written list itself, and they are indexed by path
// only once a change or a different library needs it (at 100,000 tracks
// the index takes some 20 MB).
struct TrackCacheWriter::Entries {
    // What the file holds: what was written last, else what was loaded.
    std::optional<QList<CachedTrack>> written;
    // The entries are `written`, and not indexed below.
    bool areWritten = false;
    QHash<QString, CachedTrack> byPath;
    // The paths noted in each folder; some may have been forgotten since.
    QHash<QString, QStringList> byFolder;

    void apply(const Change& change)
    {
        const auto* noted = std::get_if<QList<CachedTrack>>(&change);
        if (noted && !areWritten && byPath.isEmpty() && sameEntries(*noted, *written)) {
            areWritten = true;
            return;
        }
        index();
        if (noted) {
            for (const CachedTrack& entry : *noted)
                note(entry);
        } else if (const auto* forgotten = std::get_if<QStringList>(&change)) {
            for (const QString& path : *forgotten)
                byPath.remove(path);
        } else {
            for (const FolderStep& step : std::get<QList<FolderStep>>(change)) {
                for (const QString& path : byFolder.value(step.folder)) {
                    const auto entry = byPath.find(path);
                    if (entry != byPath.end() && entry->stamp.folder == step.from)
                        entry->stamp.folder = step.to;
                }
            }
        }
    }

    [[nodiscard]] QList<CachedTrack> of(const QList<Track>& library)
    {
        if (areWritten && std::equal(library.cbegin(), library.cend(), written->cbegin(), written->cend(),
                              [](const Track& track, const CachedTrack& entry) { return track.isCopyOf(entry.track); }))
            return *written;
        index();
        QList<CachedTrack> tracks;
        tracks.reserve(library.size());
        for (const Track& track : library) {
            const auto entry = byPath.constFind(track.path());
            if (entry != byPath.cend())
                tracks.append(*entry);
        }
        return tracks;
    }

private:
    void note(const CachedTrack& entry)
    {
        const QString& path = entry.track.path();
        if (!byPath.contains(path))
            byFolder[folderOf(path)].append(path);
        byPath.insert(path, entry);
    }

    // The entries by path, from the written list when they are that.
    void index()
    {
        if (!std::exchange(areWritten, false))
            return;
        byFolder.clear();
        byPath.reserve(written->size());
        for (const CachedTrack& entry : *written)
            note(entry);
    }
};

TrackCacheLoad::TrackCacheLoad(QString cacheFile, TrackCacheScope cacheScope, QFuture<QSet<QString>> pathTexts)
    : file(std::move(cacheFile))
    , scope(std::move(cacheScope))
{
    contents = QtConcurrent::run([file = file, scope = scope, pathTexts = std::move(pathTexts)] {
        removeUnfinishedWrites(file);
        return std::make_shared<const TrackCacheContents>(readTrackCache(file, scope, pathTexts));
    });
}

TrackCacheWriter::TrackCacheWriter(TrackCacheLoad load, Library library, Busy busy)
    : m_file(std::move(load.file))
    , m_scope(std::move(load.scope))
    , m_library(std::move(library))
    , m_busy(std::move(busy))
    , m_contents(std::move(load.contents))
    , m_entries(std::make_shared<Entries>())
{
    m_thread.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TrackCacheWriter::start);
    m_sinceStart.start();
}

TrackCacheWriter::~TrackCacheWriter()
{
    m_timer.stop();
    if (m_due)
        static_cast<void>(write());
    m_thread.waitForDone();
}

void TrackCacheWriter::note(const QList<CachedTrack>& entries)
{
    if (entries.isEmpty())
        return;
    m_changes.emplace_back(entries);
    changed();
}

void TrackCacheWriter::forget(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_changes.emplace_back(paths);
    changed();
}

void TrackCacheWriter::step(const QList<FolderStep>& steps)
{
    if (steps.isEmpty())
        return;
    m_changes.emplace_back(steps);
    changed();
}

void TrackCacheWriter::changed()
{
    m_due = true;
    if (!m_writing)
        schedule();
}

void TrackCacheWriter::runEnded()
{
    if (m_due && !m_writing)
        schedule();
}

void TrackCacheWriter::schedule()
{
    qint64 wait = 0;
    if (m_busy()) {
        const qint64 spacing = std::max(importSpacingMs, durationFactor * m_lastDuration);
        wait = std::max<qint64>(0, spacing - m_sinceStart.elapsed());
    }
    // Even at once, the write waits for the event loop: the change that
    // called for it completes first.
    if (!m_timer.isActive() || m_timer.remainingTime() > wait)
        m_timer.start(int(wait));
}

void TrackCacheWriter::start()
{
    if (!m_due || m_writing)
        return;
    m_due = false;
    m_writing = true;
    m_sinceStart.start();
    write().then(this, [this] {
        m_writing = false;
        m_lastDuration = m_sinceStart.elapsed();
        if (m_due)
            schedule();
    });
}

QFuture<void> TrackCacheWriter::write()
{
    return QtConcurrent::run(&m_thread,
        [file = m_file, scope = m_scope, loaded = m_contents, entries = m_entries,
            changes = std::exchange(m_changes, {}), library = m_library()]() mutable {
        // Never beside the load: it clears away unfinished writes first.
        loaded.waitForFinished();
            if (!entries->written)
                entries->written = *loaded.result();
            for (const Change& change : changes)
                entries->apply(change);
            QList<CachedTrack> tracks = entries->of(library);
            if (sameEntries(tracks, *entries->written))
                return;
            // A cache that cannot be written is rebuilt at a later change;
            // the library does not depend on it.
            if (writeAtomically(file, encodeTrackCache(tracks, scope), WriteDurability::cached).isEmpty())
                entries->written = std::move(tracks);
    });
}

} // namespace lyrio
