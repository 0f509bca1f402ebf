#pragma once

#include "library/importjob.h"
#include "model/track.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace lyrio {

class Player;
struct JobReport;

// The import run: takes the Player's pending jobs one after another, scans
// their folders, reads and copies their files in chunks of 32 in background
// tasks, drops duplicates, appends the new tracks, saves the library's paths
// after every chunk and ends each job with its one message. The run itself
// lives on the main thread and only waits there; no file is touched on it.
// Construction installs it as the player's import runner. Main thread only.
class Importer final : public ImportRunner {
public:
    // The player must outlive the importer.
    explicit Importer(Player& player);
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;
    // A run still going applies nothing more: its background work finishes
    // on its own and its results are discarded.
    ~Importer() override;

    void startRun() override;

private:
    QCoro::Task<> run();
    QCoro::Task<> process(ImportJob job);
    void append(const QList<Track>& tracks, JobReport& report);
    void report(bool discoveredAny, const JobReport& report);

    Player& m_player;
    // Cleared by the destructor; the run checks it after every wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lyrio
