#pragma once

#include "import/trackcache.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace lyrio {

// The cache file being read in the background, from the moment it is made:
// a start-up begins this before building anything else, and tells the
// saved paths (`pathTexts`, see decodeTrackCache()) once it has read them.
struct TrackCacheLoad {
    TrackCacheLoad(QString cacheFile, TrackCacheScope cacheScope, QFuture<QSet<QString>> pathTexts = {});

    QString file;
    TrackCacheScope scope;
    // The file's tracks; empty when the file is missing or unusable.
    QFuture<std::shared_ptr<const TrackCacheContents>> contents;
};

// Keeps the track cache file in step with the library: takes over its load
// and writes it again, atomically and on a thread of its own, after
// changes. It keeps the entries itself, on that thread: the main thread only
// hands over what changed (entries noted or forgotten, folder steps), so no
// change costs it more than the change's size. A write takes the entries of
// the library's tracks; one that would write what the file holds already
// is left out. Writes never overlap; changes that arrive during a write
// are written after it. While an import runs, writes are spaced (at least
// a few seconds apart, and at most a fifth of the time spent writing) so
// that a large library is not encoded again for every chunk; otherwise a
// change is written as soon as the previous write is done. A write that is
// still due when the writer is destroyed is made before it goes. Main
// thread only.
class TrackCacheWriter final : public QObject {
public:
    // The library, taken on the main thread when a write starts (the list
    // shares its data: taking it is cheap).
    using Library = std::function<QList<Track>()>;
    // Whether an import run is going.
    using Busy = std::function<bool()>;

    TrackCacheWriter(TrackCacheLoad load, Library library, Busy busy);
    TrackCacheWriter(const TrackCacheWriter&) = delete;
    TrackCacheWriter& operator=(const TrackCacheWriter&) = delete;
    ~TrackCacheWriter() override;

    // The load's tracks.
    [[nodiscard]] QFuture<std::shared_ptr<const TrackCacheContents>> contents() const { return m_contents; }

    // The entries of these tracks' paths, in place of any before.
    void note(const QList<CachedTrack>& entries);
    // No entries for these paths.
    void forget(const QStringList& paths);
    // The application changed these folders itself, in this order.
    void step(const QList<FolderStep>& steps);
    // The library changed: the file is to be written again.
    void changed();
    // The import run ended: a write that waits for its spacing starts now.
    void runEnded();
    // Nothing is due and no write is going.
    [[nodiscard]] bool idle() const { return !m_due && !m_writing; }

    // The entries as the writer keeps them; lives on the writer's thread.
    struct Entries;
    // One hand-over from the main thread.
    using Change = std::variant<QList<CachedTrack>, QStringList, QList<FolderStep>>;

private:
    void schedule();
    void start();
    QFuture<void> write();

    const QString m_file;
    const TrackCacheScope m_scope;
    Library m_library;
    Busy m_busy;
    QThreadPool m_thread;
    QFuture<std::shared_ptr<const TrackCacheContents>> m_contents;
    std::shared_ptr<Entries> m_entries;
    // Handed over since the last write started.
    std::vector<Change> m_changes;
    QTimer m_timer;
    QElapsedTimer m_sinceStart; // since the last write started
    qint64 m_lastDuration = 0;  // of the last write, in milliseconds
    bool m_due = false;
    bool m_writing = false;
};

} // namespace lyrio
