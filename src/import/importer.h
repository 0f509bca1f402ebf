#pragma once

#include "import/importchunk.h"
#include "import/trackcachewriter.h"
#include "library/importjob.h"
#include "model/track.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace lyrio {

class DiscChunkReader;
class Player;
struct JobReport;

// The import run: takes the Player's pending jobs one after another, scans
// their folders, reads and copies their files in chunks of 32 in background
// tasks, drops duplicates, appends the new tracks, saves the library's paths
// after every chunk and ends each job with its one message. The run itself
// lives on the main thread and only waits there; no file is touched on it.
// An audio-CD job (a non-empty `disc`) takes its tracks as given, one per
// chunk, through the disc reader, publishes Player::discProgress meanwhile
// and, without failures, ends with "Imported N of M CD tracks.".
// Construction installs it as the player's import runner. Main thread only.
class Importer final : public ImportRunner {
public:
    // The player and the disc reader must outlive the importer. Without a
    // disc reader every track of an audio-CD job fails as unreadable.
    explicit Importer(Player& player, DiscChunkReader* discReader = nullptr);
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;
    // A run still going applies nothing more: its background work finishes
    // on its own and its results are discarded.
    ~Importer() override;

    void startRun() override;

    // Keeps a cache of the library's tracks in `file` (defaultTrackCacheFile()
    // for the application) and starts reading it at once. A restoring job
    // then first shows, in one append, the tracks whose files have an entry,
    // and reads in the background only what changed since: files whose
    // stamp differs are read again and their tracks replaced in place, files
    // that are gone leave the library, files without an entry are read as
    // without a cache. It ends where a restore without the cache ends.
    void useTrackCache(const QString& file);
    // The same with a load already going (see TrackCacheLoad).
    void useTrackCache(TrackCacheLoad load);
    // No cache write is due or going (always, without a cache).
    [[nodiscard]] bool trackCacheIdle() const { return !m_cache || m_cache->idle(); }

private:
    QCoro::Task<> run();
    QCoro::Task<> process(ImportJob job);
    [[nodiscard]] QCoro::Task<QList<ChunkEntry>> readDiscChunk(const QList<QUrl>& files, const ImportJob& job);
    QCoro::Task<> restoreWithCache(ImportJob job);
    // Appends the tracks and saves their paths; the listing entries of many
    // are made on another thread first. False when the importer went away
    // meanwhile.
    [[nodiscard]] QCoro::Task<bool> append(QList<Track> tracks, JobReport& report);
    void remember(const QList<Track>& tracks, JobReport& report);
    // Hands the track cache the chunk's entries of the tracks that entered
    // the library (and no entries for those without one) and the changes
    // its copies made to their folders.
    void noteCached(const QList<ChunkEntry>& entries, const QList<Track>& tracks);
    void report(bool discoveredAny, const JobReport& report);

    Player& m_player;
    DiscChunkReader* m_discReader;
    std::unique_ptr<TrackCacheWriter> m_cache;
    // Cleared by the destructor; the run checks it after every wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lyrio
