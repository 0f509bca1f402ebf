#pragma once

#include "loudness/gainplan.h"
#include "loudness/loudnessstore.h"
#include "model/albumid.h"
#include "model/track.h"
#include "platform/cancellation.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <optional>

namespace lyrio {

class LoudnessSettings;
class Player;

// The loudness of the Player's library and the gain each track plays at.
//
// Analysis: one background worker at low priority (one core at most)
// reads every library track's loudness tags and analyses its audio, in this
// order: the current track and the queue's next tracks, then tracks new to
// the library, then the rest in library order. A track whose stored entry
// belongs to the file as it is now is skipped; a changed file is done again.
// The worker pauses while an import or a CD import runs. Album values are
// pooled from the members' stored blocks and follow album membership
// (imports, removals, renames that move a track), without decoding again.
// Results persist in the loudness store (loadedfrom and saved to
// `storePath`, a few seconds after changes, on a background thread).
//
// Main thread; the Player and settings must outlive it.
class LoudnessLibrary : public QObject {
    Q_OBJECT

public:
    LoudnessLibrary(Player& player, const LoudnessSettings& settings, QString storePath = loudnessStorePath(),
        QObject* parent = nullptr);
    ~LoudnessLibrary() override;

    // --- Analysis progress ------------------------------------------------
    // Library tracks whose file was read and analysed (or found undecodable),
    // out of the library's tracks.
    [[nodiscard]] int analysedCount() const { return m_doneInLibrary; }
    [[nodiscard]] int trackCount() const;
    // "Analysing loudness: 1,234 of 20,000" while tracks remain; empty once
    // every track is done.
    [[nodiscard]] QString progressText() const;
    // The worker has nothing left to do (or is paused with nothing running).
    [[nodiscard]] bool idle() const;

    // --- Gain ---------------------------------------------------------------
    // What is known of a track's loudness now.
    [[nodiscard]] TrackLoudness loudness(const Track& track);
    // Decides the gain of `track` as it starts, after `previous` (the track
    // played right before it) and before `following` (what the queue plays
    // after it), and remembers it for appliedGain(). Without any value for
    // the track, a quick analysis runs if it finishes within
    // `quickAnalysisDeadline`, else the fallback gain applies. The future
    // always finishes, on the main thread.
    [[nodiscard]] QFuture<AppliedGain> gainFor(
        const Track& track, const std::optional<Track>& previous, const std::optional<Track>& following);
    // gainFor() as the playback engine takes it: the linear gain.
    [[nodiscard]] QFuture<float> linearGainFor(
        const Track& track, const std::optional<Track>& previous, const std::optional<Track>& following);
    // The gain last decided for a track that played or is about to play.
    [[nodiscard]] std::optional<AppliedGain> appliedGain(const Track& track) const;
    // For the playback bar's tooltip: describeGain() of the current track's
    // applied gain; empty when nothing plays.
    [[nodiscard]] QString currentGainText() const;

    // In Auto mode: whether `track` plays in album order next to `previous`
    // or `following`.
    [[nodiscard]] bool playsInAlbumOrder(
        const Track& track, const std::optional<Track>& previous, const std::optional<Track>& following);

    static constexpr std::chrono::milliseconds quickAnalysisDeadline { 1000 };
    // How many of the queue's next tracks come before everything else.
    static constexpr int upcomingCount = 3;

Q_SIGNALS:
    void progressChanged();
    // appliedGain() of some track changed.
    void appliedGainChanged();
    // The worker ran out of work.
    void becameIdle();

private:
    struct JobResult;
    struct Members;

    void storeLoaded(LoudnessEntries entries);
    void followLibrary();
    void followQueue();
    void updatePause();
    void scheduleNext();
    [[nodiscard]] std::optional<QString> nextPath();
    [[nodiscard]] bool needsWork(const QString& path) const;
    void takeResult(const JobResult& result);
    void recordTags(const QString& path, const LoudnessEntry& entry);
    void scheduleSave();
    void save();
    const Members& members();
    [[nodiscard]] std::optional<AlbumID> albumOf(const Track& track) const;
    AppliedGain remember(const Track& track, const AppliedGain& gain);
    void recountDone();

    Player& m_player;
    const LoudnessSettings& m_settings;
    const QString m_storePath;
    QThreadPool m_worker;

    bool m_loaded = false;
    LoudnessEntries m_entries;
    // Paths whose entry was checked against the file in this run (or that
    // could not be decoded): nothing left to do for them.
    QSet<QString> m_done;
    QSet<QString> m_libraryPaths;
    QList<Track> m_followed; // the library m_libraryPaths was made of
    int m_doneInLibrary = 0;
    QList<QString> m_newPaths;
    qsizetype m_restCursor = 0;
    QStringList m_upcoming;

    std::optional<QString> m_running;
    std::optional<CancellationToken> m_runningToken;
    int m_quickAnalyses = 0;
    bool m_paused = false;

    std::unique_ptr<Members> m_members; // rebuilt after library or name changes
    QHash<AlbumID, std::optional<GainValues>> m_albumValues;

    // Tracks' quick analyses of this run (not stored).
    QHash<QString, GainValues> m_quick;
    QHash<QString, AppliedGain> m_applied;

    QTimer m_saveTimer;
    bool m_saving = false;
    bool m_saveAgain = false;
};

} // namespace lyrio
