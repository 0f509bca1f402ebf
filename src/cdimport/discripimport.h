#pragma once

#include "cdimport/discrip.h"
#include "import/importchunk.h"
#include "media/tagwriter.h"
#include "model/cdencoding.h"
#include "model/cdtrackmetadata.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace lyrio {

class Player;

// What to import from a drive or a disc image.
struct DiscRipRequest {
    QString source; // the drive or image
    RipSettings settings; // the read offset and retries
    QList<CDTrackMetadata> tracks; // the tracks to import, by disc number, with their names
    TrackTags album; // album-wide tags: album artist, year, disc number, track count, cover
    CDEncoding encoding = CDEncoding::aiff;
    QUrl root; // the managed folder
    QString accurateRip; // the database's base address
    QString userAgent;
    // The cover the copies carry in their tags (an image file's bytes),
    // asked for on the main thread once every copy is made and checked, so
    // that a download begun with the import has time to end; empty or unset:
    // none.
    std::function<QCoro::Task<QByteArray>()> cover;
};

// Where one track of the import stands.
enum class DiscTrackStep { waiting, reading, verifying, encoding, done, failed };

// "Waiting", "Reading", "Verifying", "Encoding", "Done", "Failed".
[[nodiscard]] QString stepText(DiscTrackStep step);

struct DiscTrackProgress {
    int number = 0;
    DiscTrackStep step = DiscTrackStep::waiting;
    QString error; // why the track failed
    bool flagged = false; // read, but no two reads agreed
    std::optional<AccurateRipVerdict> accurateRip; // once the database was asked

    // "Accurately ripped (confidence N)", "Not in database", "Mismatch",
    // "Not verified" when the database could not be asked; empty before.
    [[nodiscard]] QString verdictText() const;

    friend bool operator==(const DiscTrackProgress&, const DiscTrackProgress&) = default;
};

// Imports tracks from a drive or a disc image: one thread reads the disc
// (test and copy, DiscSource/ripTrack) into a work folder, and each track
// read is encoded, tagged and copied into the managed folder on the utility
// pool while the next one is read, so the encoders keep the cores busy. When
// all are done the copies are checked against the AccurateRip database, the
// cover goes into their tags, the rip log is saved beside them, and they
// join the library (one message, as an import's). Cancelling at any time
// before that stops reading between sectors and removes every copy made:
// nothing of the disc is left in the library or the folder.
//
// Main thread only; the Player must outlive it. Destroying it cancels a
// running import, waits for its reading thread and the encoders it started,
// and removes their copies.
class DiscRipImport : public QObject {
    Q_OBJECT
public:
    explicit DiscRipImport(Player& player, QObject* parent = nullptr);
    ~DiscRipImport() override;

    // Starts the import; does nothing while one runs.
    void start(DiscRipRequest request);
    void cancel();
    [[nodiscard]] bool running() const { return m_running; }

    // One entry per requested track, in order.
    [[nodiscard]] const QList<DiscTrackProgress>& progress() const { return m_progress; }
    // The disc as read, once finished (absent when it could not be opened).
    [[nodiscard]] const std::optional<DiscRip>& result() const { return m_result; }
    // The rip log saved, once finished; empty when none was.
    [[nodiscard]] const QString& ripLogPath() const { return m_ripLog; }
    // How the import ended, once finished: "Imported 3 of 3 CD tracks."
    // with each failure on a line of its own, or why the disc could not be
    // read; empty when it was cancelled.
    [[nodiscard]] const QString& summary() const { return m_summary; }
    // Whether the summary goes to the Player's alert too, as an import's
    // message does (the default); the CD sheet shows it itself.
    void setAlerting(bool alerting) { m_alerting = alerting; }

Q_SIGNALS:
    void progressChanged(int index);
    // The import ended: done, failed or cancelled.
    void finished();

private:
    struct Outcome;
    void setStep(int number, DiscTrackStep step, const QString& error = {});
    void finish(std::shared_ptr<Outcome> outcome);
    QCoro::Task<> checkAndConclude(std::shared_ptr<Outcome> outcome);
    void end(const Outcome& outcome);
    void report(const QString& summary);
    void conclude(const Outcome& outcome);

    Player& m_player;
    DiscRipRequest m_request;
    QList<DiscTrackProgress> m_progress;
    std::optional<DiscRip> m_result;
    QString m_ripLog;
    QString m_summary;
    bool m_alerting = true;
    bool m_running = false;
    CancellationToken m_cancel;
    QThread* m_reader = nullptr;
    // The copies made, between the end of reading and the end of the import.
    std::shared_ptr<Outcome> m_made;
    QFuture<void> m_tagging; // the cover written into their tags
};

} // namespace lyrio
