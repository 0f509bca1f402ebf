/*
 * Imports tracks read from a disc. A reader thread rips each requested track into a temporary WAV
 * file and hands it to an encoder on the utility pool while the next track is read; each step
 * reaches the main thread through queued calls. A run's Outcome is shared between the reader, the
 * main thread and m_made, which names the copies to delete if this object goes first. After the
 * reader ends, checkAndConclude asks AccurateRip and may add a fetched cover to the copies' tags;
 * conclude then adds the copies to the Player's library and reports, while end closes a cancelled
 * or failed run instead.
 */
#include "cdimport/discripimport.h"

#include "cdimport/accurateripclient.h"
#include "cdimport/discsource.h"
#include "cdimport/disctrackimport.h"
#include "cdimport/riplog.h"
#include "library/player.h"
#include "media/mediastore.h"
#include "media/tagwriter.h"
#include "platform/backgroundpools.h"
#include "platform/standardfolders.h"

#include <QDateTime>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <sndfile.h>

namespace lyrio {

namespace {

// A track's copy as 16-bit stereo WAV, which the encoders read.
class WavSink final : public TrackSink {
public:
    explicit WavSink(QString path)
        : m_path(std::move(path))
    {
    }
    ~WavSink() override { close(); }
    WavSink(const WavSink&) = delete;
    WavSink& operator=(const WavSink&) = delete;

    // Reopening in write mode replaces the previous copy, so each read starts an empty 44.1 kHz
    // stereo 16-bit WAV. A failure to open throws DiscError, which stops the reader.
    void restart() override
    {
        close();
        SF_INFO info {};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        m_file = sf_open(QFile::encodeName(m_path).constData(), SFM_WRITE, &info);
        if (!m_file)
            throw DiscError(QStringLiteral("The work file “") + m_path + QStringLiteral("” couldn’t be created."));
    }
    void write(const qint16* samples, qint64 frames) override
    {
        // A short write throws DiscError, which ripTrack passes on.
        if (sf_writef_short(m_file, samples, frames) != frames)
            throw DiscError(QStringLiteral("The work file “") + m_path + QStringLiteral("” couldn’t be written."));
    }
    // The handle is cleared after closing, so a second close, as in the destructor, does nothing.
    void close()
    {
        if (m_file)
            sf_close(m_file);
        m_file = nullptr;
    }

private:
    QString m_path;
    SNDFILE* m_file = nullptr;
};

void removeCopy(const Track& track)
{
    // Deletes the encoded file and its two sidecar files.
    QFile::remove(track.path());
    QFile::remove(MediaStore::sidecar(track.url()).toLocalFile());
    QFile::remove(MediaStore::metadataSidecar(track.url()).toLocalFile());
}

} // namespace

// The result of one run, shared between the reader thread, the main thread and m_made.
struct DiscRipImport::Outcome {
    std::optional<DiscRip> disc;
    QString failure; // the disc could not be opened or read
    QList<ChunkEntry> entries; // per track read and handed to the encoders
    // entries and tags each get one item per track handed to the encoders, in the same order, so
    // index i of both refers to the same track; addCover relies on that.
    QList<TrackTags> tags; // what each entry's copy carries in its tags
    bool cancelled = false;

    void removeCopies()
    {
        // Deletes every copy made and forgets them, keeping the ripped disc data.
        for (const ChunkEntry& entry : std::as_const(entries))
            if (entry.track)
                removeCopy(*entry.track);
        entries.clear();
        tags.clear();
    }
    // Blocking: rewrites each copy's tags.
    void addCover(const QByteArray& cover)
    {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries[i].track)
                continue;
            tags[i].cover = cover;
            // A copy whose tags cannot be written again keeps those it has.
            (void)writeTags(entries[i].track->path(), tags[i]);
        }
    }
};

QString stepText(DiscTrackStep step)
{
    switch (step) {
    case DiscTrackStep::waiting:
        return QStringLiteral("Waiting");
    case DiscTrackStep::reading:
        return QStringLiteral("Reading");
    case DiscTrackStep::verifying:
        return QStringLiteral("Verifying");
    case DiscTrackStep::encoding:
        return QStringLiteral("Encoding");
    case DiscTrackStep::done:
        return QStringLiteral("Done");
    case DiscTrackStep::failed:
        return QStringLiteral("Failed");
    }
    Q_UNREACHABLE();
}

QString DiscTrackProgress::verdictText() const
{
    // With no verdict yet, as before verify(), the text is empty.
    if (!accurateRip)
        return {};
    switch (accurateRip->result) {
    case AccurateRipResult::accurate:
        // A missing confidence shows as 0.
        return QStringLiteral("Accurately ripped (confidence %1)").arg(accurateRip->confidence.value_or(0));
    case AccurateRipResult::notInDatabase:
        return QStringLiteral("Not in database");
    case AccurateRipResult::mismatch:
        return QStringLiteral("Mismatch");
    case AccurateRipResult::unavailable:
        return QStringLiteral("Not verified");
    }
    Q_UNREACHABLE();
}

DiscRipImport::DiscRipImport(Player& player, QObject* parent)
    : QObject(parent)
    , m_player(player)
{
}

DiscRipImport::~DiscRipImport()
{
    // Cancelling first lets the reader leave its loop, and waiting for it also waits for its
    // encoders and for m_made to be set. The cover tagging is then awaited so no thread still
    // writes the copies, and any copies of a run not yet concluded are removed.
    m_cancel.cancel();
    if (m_reader) {
        m_reader->wait();
        delete m_reader;
    }
    m_tagging.waitForFinished();
    if (m_made)
        m_made->removeCopies();
}

void DiscRipImport::cancel()
{
    m_cancel.cancel();
}

void DiscRipImport::setStep(int number, DiscTrackStep step, const QString& error)
{
    // Every progress entry with that number is updated. The Player's count is then recomputed from
    // all entries, counting the tracks that are done or failed.
    for (qsizetype i = 0; i < m_progress.size(); ++i) {
        if (m_progress[i].number != number)
            continue;
        m_progress[i].step = step;
        m_progress[i].error = error;
        Q_EMIT progressChanged(int(i));
    }
    const auto finishedTracks = std::count_if(m_progress.begin(), m_progress.end(),
        [](const DiscTrackProgress& t) { return t.step == DiscTrackStep::done || t.step == DiscTrackStep::failed; });
    m_player.setDiscProgress(DiscProgress { int(finishedTracks), int(m_progress.size()) });
}

void DiscRipImport::start(DiscRipRequest request)
{
    // A start while a run is on is ignored.
    if (m_running)
        return;
    m_running = true;
    m_request = std::move(request);
    // A fresh token per run keeps an earlier cancel from carrying over; the reader captures this
    // copy.
    m_cancel = CancellationToken();
    m_result.reset();
    m_ripLog.clear();
    m_summary.clear();
    m_progress.clear();
    for (const CDTrackMetadata& track : std::as_const(m_request.tracks))
        m_progress.append({ track.number, DiscTrackStep::waiting, {}, false, std::nullopt });
    m_player.setDiscProgress(DiscProgress { 0, int(m_progress.size()) });

    // Steps are reported from the reader and the pool threads; the queued call runs setStep on
    // this object's thread.
    const auto step = [this](int number, DiscTrackStep to, const QString& error = {}) {
        QMetaObject::invokeMethod(
            this, [this, number, to, error] { setStep(number, to, error); }, Qt::QueuedConnection);
    };
    // A finished earlier reader thread is joined and deleted before a new one is made.
    if (m_reader) {
        m_reader->wait();
        delete m_reader;
    }
    m_reader = QThread::create([this, request = m_request, cancel = m_cancel, step] {
        auto outcome = std::make_shared<Outcome>();
        QList<QFuture<ChunkEntry>> encodes;
        // The work folder and its WAV files last until the end of this lambda.
        QTemporaryDir work(folders::temporary() + QStringLiteral("/Lyrio-disc-XXXXXX"));
        try {
            if (!work.isValid())
                throw DiscError(QStringLiteral("A work folder couldn’t be created: ") + work.errorString());
            DiscSource source(request.source);
            DiscRip disc;
            disc.source = source.path();
            disc.offset = request.settings.offset;
            disc.toc = source.toc();
            disc.ids = discIds(disc.toc);
            // The disc record is stored before any track is read, so an error on a track still
            // leaves the table of contents. An error opening the source leaves it absent, which
            // finish treats as a failure.
            outcome->disc = disc;
            for (const CDTrackMetadata& names : request.tracks) {
                const QString wav = work.filePath(QStringLiteral("%1.wav").arg(names.number));
                WavSink sink(wav);
                const TrackRip rip = ripTrack(
                    source, names.number, request.settings, &sink, cancel, [&](int number, const QString& what) {
                        step(number,
                            what == QLatin1String("reading") ? DiscTrackStep::reading : DiscTrackStep::verifying);
                    });
                // Closed before encoding so the WAV is complete when the encoder opens it.
                sink.close();
                outcome->disc->tracks.append(rip);
                // A track with unreadable sectors gets no copy and no tags entry, and the run
                // moves on to the next track.
                if (rip.error) {
                    step(names.number, DiscTrackStep::failed, *rip.error);
                    continue;
                }
                step(names.number, DiscTrackStep::encoding);
                TrackTags tags = request.album;
                tags.title = names.title;
                tags.artist = names.artist;
                tags.album = names.album;
                tags.track = names.number;
                // A track without a disc number gets disc 0.
                tags.disc = names.disc.value_or(0);
                outcome->tags.append(tags);
                // Encoding runs on the utility pool while the reader goes on to the next track.
                // The lambda captures wav, names and tags by value.
                encodes.append(QtConcurrent::run(&utilityPool(), [=] {
                    ChunkEntry entry
                        = importDiscTrack(QUrl::fromLocalFile(wav), names, request.encoding, request.root, tags);
                    step(names.number, entry.track ? DiscTrackStep::done : DiscTrackStep::failed,
                        entry.copyError.value_or(QString()));
                    return entry;
                }));
            }
            // Reached only when every track was read without a throw, so a cancel or error skips
            // the disc CRC.
            outcome->disc->ctdbCrc = discCtdbCrc(outcome->disc->tracks, disc.toc.audioTracks().size());
        } catch (const CancellationError&) {
            outcome->cancelled = true;
        } catch (const DiscError& error) {
            outcome->failure = error.description();
        }
        // The work folder holds the copies the encoders read: wait for them.
        for (QFuture<ChunkEntry>& encode : encodes)
            outcome->entries.append(encode.result());
        // A cancel seen after the last read still counts. A cancelled or failed run keeps no
        // copies.
        outcome->cancelled = outcome->cancelled || cancel.isCancelled();
        if (outcome->cancelled || !outcome->failure.isEmpty())
            outcome->removeCopies();
        // Handed over before the main thread hears of it: should this object
        // go before it does, its destructor still finds the copies.
        m_made = outcome;
        QMetaObject::invokeMethod(
            this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
    });
    m_reader->start();
}

// Runs on the main thread. For a cancelled or failed run the reader already removed the copies, so
// m_made is dropped before end. Otherwise checkAndConclude's task is not kept and the coroutine
// goes on by itself.
void DiscRipImport::finish(std::shared_ptr<Outcome> outcome)
{
    m_result = outcome->disc;
    if (outcome->cancelled || !outcome->failure.isEmpty() || !m_result) {
        m_made.reset();
        end(*outcome);
        return;
    }
    checkAndConclude(std::move(outcome));
}

QCoro::Task<> DiscRipImport::checkAndConclude(std::shared_ptr<Outcome> outcome)
{
    // Should this object go while the lookups run, its destructor removes
    // the copies; the lookups then end here, cancelled, on their own.
    const QPointer<DiscRipImport> self(this);
    // The token and the network manager live in the coroutine frame, so the AccurateRip lookup can
    // finish or be cancelled whatever happens to this object.
    const CancellationToken cancel = m_cancel;
    QNetworkAccessManager network;
    QCoro::Task<AccurateRipAnswer> lookup
        = fetchAccurateRip(network, m_request.accurateRip, m_result->ids, m_request.userAgent, cancel);
    const AccurateRipAnswer answer = co_await lookup;
    if (!self)
        co_return;
    // verify fills each TrackRip's accurateRip verdict in m_result from the answer.
    verify(*m_result, answer);
    if (m_request.cover && !m_cancel.isCancelled()) {
        QCoro::Task<QByteArray> asking = m_request.cover();
        const QByteArray cover = co_await asking;
        if (!self)
            co_return;
        if (!cover.isEmpty() && !m_cancel.isCancelled()) {
            // The future is stored so the destructor can wait for it. The shared Outcome keeps the
            // copies known while their tags are written.
            m_tagging = QtConcurrent::run(&utilityPool(), [outcome, cover] { outcome->addCover(cover); });
            QFuture<void> tagging = m_tagging;
            co_await tagging;
            if (!self)
                co_return;
        }
    }
    // From here the copies are either handed to the library or removed below, so the destructor
    // must not remove them.
    m_made.reset();
    // A cancel during the lookup or the cover fetch still drops the copies.
    if (m_cancel.isCancelled()) {
        outcome->removeCopies();
        outcome->cancelled = true;
        end(*outcome);
        co_return;
    }
    conclude(*outcome);
}

void DiscRipImport::report(const QString& summary)
{
    m_summary = summary;
    // Without m_alerting the summary is only kept.
    if (m_alerting)
        m_player.setAlert(summary);
}

void DiscRipImport::end(const Outcome& outcome)
{
    // Every track not yet failed is marked failed with the run's failure text, which is empty for
    // a cancel, so only a real failure sends a report.
    for (DiscTrackProgress& track : m_progress)
        if (track.step != DiscTrackStep::failed)
            track.step = DiscTrackStep::failed, track.error = outcome.failure;
    for (qsizetype i = 0; i < m_progress.size(); ++i)
        Q_EMIT progressChanged(int(i));
    if (!outcome.failure.isEmpty())
        report(QStringLiteral("Couldn’t read the disc. ") + outcome.failure);
    m_player.setDiscProgress(std::nullopt);
    m_running = false;
    Q_EMIT finished();
}

void DiscRipImport::conclude(const Outcome& outcome)
{
    for (const TrackRip& rip : std::as_const(m_result->tracks)) {
        for (qsizetype i = 0; i < m_progress.size(); ++i) {
            if (m_progress[i].number != rip.number)
                continue;
            m_progress[i].accurateRip = rip.accurateRip;
            // Flagged means the track was read without error but no two reads agreed.
            m_progress[i].flagged = !rip.error && !rip.consistent;
            Q_EMIT progressChanged(int(i));
        }
    }
    QList<Track> added;
    QStringList failures;
    for (const ChunkEntry& entry : outcome.entries) {
        if (entry.track)
            added.append(*entry.track);
    }
    // Failures come from progress: tracks whose read or encode failed.
    for (const DiscTrackProgress& track : std::as_const(m_progress))
        if (track.step == DiscTrackStep::failed)
            failures.append(QStringLiteral("Track %1: %2").arg(track.number).arg(track.error));
    if (!added.isEmpty()) {
        // The rip log goes beside the first added copy.
        m_ripLog = saveRipLog(
            QFileInfo(added.first().path()).absolutePath(), ripLog(*m_result, QDateTime::currentDateTimeUtc()));
        QStringList paths;
        for (const Track& track : std::as_const(added))
            paths.append(track.path());
        // The Player gets the new tracks, saves their paths, clears the search and the visible
        // caches, and bumps the import revision.
        m_player.setLibrary(m_player.library() + added);
        m_player.savePaths(paths);
        m_player.setQuery(QString());
        m_player.clearVisibleCaches();
        m_player.setImportRevision(m_player.importRevision() + 1);
    }
    // With 11 of 12 tracks imported this reads "Imported 11 of 12 CD tracks.", followed by one
    // "Track N: error" line per failure.
    QString message = QStringLiteral("Imported %1 of %2 CD tracks.").arg(added.size()).arg(m_progress.size());
    if (!failures.isEmpty())
        message += QLatin1Char('\n') + failures.join(QLatin1Char('\n'));
    report(message);
    m_player.setDiscProgress(std::nullopt);
    m_running = false;
    Q_EMIT finished();
}

} // namespace lyrio
