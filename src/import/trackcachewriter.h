#pragma once

#include "import/trackcache.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

namespace lyrio {

// The cache file being read in the background, from the moment it is made:
// a start-up begins this before building anything else.
struct TrackCacheLoad {
    TrackCacheLoad(QString cacheFile, TrackCacheScope cacheScope);

    QString file;
    TrackCacheScope scope;
    // The file's tracks; empty when the file is missing or unusable.
    QFuture<std::shared_ptr<const TrackCacheContents>> contents;
};

// Keeps the track cache file in step with the library: takes over its load
// and writes it again, atomically and on a thread of its own,
// after changes. Writes never overlap; changes that arrive during a write
// are written after it. While an import runs, writes are spaced (at least a
// second apart, and at most a fifth of the time spent writing) so that a
// large library is not encoded again for every chunk; otherwise a change is
// written as soon as the previous write is done. A write that is still due
// when the writer is destroyed is made before it goes. Main thread only.
class TrackCacheWriter final : public QObject {
public:
    // The library and the stamps of its tracks' reads, taken on the main
    // thread when a write starts (both share their data: taking them is
    // cheap). Tracks without a stamp are not written.
    struct State {
        QList<Track> library;
        QHash<QString, TrackStamp> stamps;
    };
    using Snapshot = std::function<State()>;
    // Whether an import run is going.
    using Busy = std::function<bool()>;

    TrackCacheWriter(TrackCacheLoad load, Snapshot snapshot, Busy busy);
    TrackCacheWriter(const TrackCacheWriter&) = delete;
    TrackCacheWriter& operator=(const TrackCacheWriter&) = delete;
    ~TrackCacheWriter() override;

    // The load's tracks.
    [[nodiscard]] QFuture<std::shared_ptr<const TrackCacheContents>> contents() const { return m_contents; }

    // The library changed: the file is to be written again.
    void changed();
    // The import run ended: a write that waits for its spacing starts now.
    void runEnded();
    // Nothing is due and no write is going.
    [[nodiscard]] bool idle() const { return !m_due && !m_writing; }

private:
    void schedule();
    void start();
    QFuture<void> write(State state);

    const QString m_file;
    const TrackCacheScope m_scope;
    Snapshot m_snapshot;
    Busy m_busy;
    QThreadPool m_thread;
    QFuture<std::shared_ptr<const TrackCacheContents>> m_contents;
    QTimer m_timer;
    QElapsedTimer m_sinceStart; // since the last write started
    qint64 m_lastDuration = 0;  // of the last write, in milliseconds
    bool m_due = false;
    bool m_writing = false;
};

} // namespace lyrio
