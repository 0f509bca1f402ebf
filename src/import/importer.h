#pragma once

#include "import/importchunk.h"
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

private:
    QCoro::Task<> run();
    QCoro::Task<> process(ImportJob job);
    [[nodiscard]] QCoro::Task<QList<ChunkEntry>> readChunk(const QList<QUrl>& files, const ImportJob& job, bool copy);
    void append(const QList<Track>& tracks, JobReport& report);
    void report(bool discoveredAny, const JobReport& report);

    Player& m_player;
    DiscChunkReader* m_discReader;
    // Cleared by the destructor; the run checks it after every wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lyrio
