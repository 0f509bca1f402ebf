#include "import/trackcachewriter.h"

#include "platform/atomicwrite.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>

namespace lyrio {

namespace {
// While an import runs: at least this long between the starts of two writes,
constexpr qint64 importSpacingMs = 1000;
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

} // namespace

TrackCacheLoad::TrackCacheLoad(QString cacheFile, TrackCacheScope cacheScope)
    : file(std::move(cacheFile))
    , scope(std::move(cacheScope))
{
    contents = QtConcurrent::run([file = file, scope = scope] {
        removeUnfinishedWrites(file);
        return std::make_shared<const TrackCacheContents>(readTrackCache(file, scope));
    });
}

TrackCacheWriter::TrackCacheWriter(TrackCacheLoad load, Snapshot snapshot, Busy busy)
    : m_file(std::move(load.file))
    , m_scope(std::move(load.scope))
    , m_snapshot(std::move(snapshot))
    , m_busy(std::move(busy))
    , m_contents(std::move(load.contents))
{
    m_thread.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TrackCacheWriter::start);
    m_sinceStart.start();
}

TrackCacheWriter::~TrackCacheWriter()
{
    m_timer.stop();
    if (m_due && m_snapshot)
        static_cast<void>(write(m_snapshot()));
    m_thread.waitForDone();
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
    write(m_snapshot()).then(this, [this] {
        m_writing = false;
        m_lastDuration = m_sinceStart.elapsed();
        if (m_due)
            schedule();
    });
}

QFuture<void> TrackCacheWriter::write(State state)
{
    return QtConcurrent::run(&m_thread, [file = m_file, scope = m_scope, loaded = m_contents, state = std::move(state)]() mutable {
        // Never beside the load: it clears away unfinished writes first.
        loaded.waitForFinished();
        QList<CachedTrack> tracks;
        tracks.reserve(state.library.size());
        for (const Track& track : state.library) {
            const auto stamp = state.stamps.constFind(track.path());
            if (stamp != state.stamps.cend())
                tracks.append(CachedTrack{track, *stamp});
        }
        // A cache that cannot be written is rebuilt at a later change; the
        // library does not depend on it.
        static_cast<void>(writeAtomically(file, encodeTrackCache(tracks, scope), WriteDurability::cached));
    });
}

} // namespace lyrio
