/*
 * Keeps the loudness store in step with the Player's library and decides each track's gain as it
 * starts. Library, queue and import signals update the path sets and priority lists. scheduleNext
 * then takes one path from nextPath and runs it on the single-thread worker, whose result returns
 * to takeResult on the main thread, which marks it done and schedules again. No job starts until
 * the store has been read and rekeyed, and changes reach disk through a delayed save. gainFor
 * combines stored entries, cached album values and quick analyses through decideGain, and records
 * each decision for the tooltip.
 */
#include "loudness/loudnesslibrary.h"

#include "library/player.h"
#include "loudness/loudnessanalysis.h"
#include "loudness/loudnesssettings.h"
#include "loudness/loudnessvalues.h"
#include "model/albumorder.h"
#include "platform/backgroundpools.h"

#include <QLocale>
#include <QPromise>
#include <QtConcurrent>

#include <algorithm>

namespace lyrio {

namespace {

// Gathered changes reach the disk this long after the first of them.
constexpr int saveDelayMs = 3000;

// What the worker does for one file: the entry as it is on disk now.
LoudnessEntry readEntry(const QString& path, const CancellationToken& cancellation,
    const std::function<void(const LoudnessEntry&)>& tagsRead)
{
    LoudnessEntry entry;
    entry.identity = fileIdentity(path).value_or(FileIdentity {});
    entry.tags = readLoudnessTags(path);
    // Tags are posted to the main thread before the long analysis starts. A cancellation or decode
    // error thrown by analyseLoudness discards this entry, but the tags have already been queued
    // for recording.
    tagsRead(entry);
    entry.measurement = analyseLoudness(path, AnalysisDepth::full, cancellation);
    return entry;
}

// The entries keyed by the library's own texts of their paths where it holds
// them: the loaded store then costs no second copy of each path (some 17 MB
// at 100,000 tracks).
LoudnessEntries sharingPathTexts(LoudnessEntries entries, const QSet<QString>& paths)
{
    // With no library paths yet, the entries keep their own keys.
    if (paths.isEmpty())
        return entries;
    LoudnessEntries keyed;
    keyed.reserve(entries.size());
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        const auto known = paths.constFind(entry.key());
        // Keys that are library paths take the library's QString, which shares its data. Keys not
        // in the library keep the store's text.
        keyed.insert(known != paths.cend() ? *known : entry.key(), std::move(entry.value()));
    }
    return keyed;
}

} // namespace

struct LoudnessLibrary::JobResult {
    QString path;
    // Absent when the file is gone or cannot be decoded: nothing to store.
    std::optional<LoudnessEntry> entry;
    // The stored entry still belongs to the file.
    bool unchanged = false;
    // Set only when the token was cancelled. takeResult then leaves the path undone, so nextPath
    // offers it again.
    bool cancelled = false;
};

struct LoudnessLibrary::Members {
    // Each album's tracks in album order (by path, as their files are
    // numbered), and each track's album with its place there.
    QHash<AlbumID, QStringList> albums;
    // A path's album and its zero-based index in that album's list; playsInAlbumOrder compares
    // these indexes.
    QHash<QString, std::pair<AlbumID, int>> places;
};

LoudnessLibrary::LoudnessLibrary(Player& player, const LoudnessSettings& settings, QString storePath, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_settings(settings)
    , m_storePath(std::move(storePath))
{
    // A single thread keeps analyses strictly one at a time, which m_running relies on. The store
    // read and rekeying run on it too, ahead of any job.
    m_worker.setMaxThreadCount(1);
    m_worker.setThreadPriority(QThread::IdlePriority);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &LoudnessLibrary::save);
    connect(&m_player, &Player::libraryChanged, this, &LoudnessLibrary::followLibrary);
    // A rename can move tracks between albums, so membership and pooled album values are rebuilt
    // on next use.
    connect(&m_player, &Player::namesChanged, this, [this] {
        m_members.reset();
        m_albumValues.clear();
    });
    connect(&m_player, &Player::currentChanged, this, &LoudnessLibrary::followQueue);
    connect(&m_player, &Player::importingChanged, this, &LoudnessLibrary::updatePause);
    connect(&m_player, &Player::discProgressChanged, this, &LoudnessLibrary::updatePause);
    // This runs while m_loaded is false, so it fills m_libraryPaths for the rekeying without
    // noting any path as new, and its scheduleNext returns at once.
    followLibrary();
    updatePause();
    // A large store takes longer to read than a frame lasts.
    auto loading = QtConcurrent::run(&m_worker, [path = m_storePath] { return readLoudnessStore(path); });
    loading.then(this, [this](LoudnessEntries entries) {
        // The library paths are copied as they are at this moment; tracks added while the rekeying
        // runs keep the store's key texts.
        auto sharing = QtConcurrent::run(&m_worker, [entries = std::move(entries), paths = m_libraryPaths]() mutable {
            return sharingPathTexts(std::move(entries), paths);
        });
        sharing.then(this, [this](LoudnessEntries shared) { storeLoaded(std::move(shared)); });
    });
}

LoudnessLibrary::~LoudnessLibrary()
{
    // Cancelling first lets waitForDone return soon. A pending save is written here synchronously,
    // because the timer can no longer fire.
    if (m_runningToken)
        m_runningToken->cancel();
    m_worker.waitForDone();
    if (m_saveTimer.isActive())
        static_cast<void>(writeLoudnessStore(m_storePath, m_entries));
}

int LoudnessLibrary::trackCount() const
{
    return int(m_libraryPaths.size());
}

QString LoudnessLibrary::progressText() const
{
    // Also empty for an empty library, since 0 ≥ 0.
    if (m_doneInLibrary >= trackCount())
        return {};
    // Grouped as "1,234" whatever the process locale says.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("Analysing loudness: ") + english.toString(m_doneInLibrary) + QStringLiteral(" of ")
        + english.toString(trackCount());
}

bool LoudnessLibrary::idle() const
{
    return m_loaded && !m_running;
}

void LoudnessLibrary::storeLoaded(LoudnessEntries entries)
{
    // Entries taken meanwhile (none run before loading) would be newer.
    entries.insert(m_entries);
    // Inserting a whole hash replaces values for keys present in both, so entries recorded before
    // loading win over the file's.
    m_entries = std::move(entries);
    m_loaded = true;
    m_albumValues.clear();
    scheduleNext();
}

void LoudnessLibrary::followLibrary()
{
    const QList<Track>& library = m_player.library();
    // An import chunk appends to the library: then only its tracks are
    // looked at, not the whole library once per chunk.
    const bool appended = library.size() >= m_followed.size()
        && std::equal(m_followed.cbegin(), m_followed.cend(), library.cbegin(),
            [](const Track& a, const Track& b) { return a.isCopyOf(b); });
    QSet<QString> paths;
    if (appended)
        paths = std::exchange(m_libraryPaths, {});
    else
        paths.reserve(library.size());
    int doneAmongAppended = 0;
    for (qsizetype i = appended ? m_followed.size() : 0; i < library.size(); ++i) {
        const QString& path = library.at(i).path();
        // New to the library and to the store: an import rather than a
        // restore.
        if (m_loaded && !m_libraryPaths.contains(path) && !m_entries.contains(path))
            m_newPaths.append(path);
        paths.insert(path);
        doneAmongAppended += m_done.contains(path) ? 1 : 0;
    }
    m_libraryPaths = std::move(paths);
    m_followed = library;
    m_members.reset();
    m_albumValues.clear();
    // After a replacement or reordering, the rest scan starts over and the done count is rebuilt
    // from m_done. An append only adds those appended tracks that were already done.
    if (!appended) {
        m_restCursor = 0;
        recountDone();
    } else if (doneAmongAppended > 0) {
        m_doneInLibrary += doneAmongAppended;
        Q_EMIT progressChanged();
    }
    // A running job for a track that left the library is not needed.
    if (m_running && !m_libraryPaths.contains(*m_running) && m_runningToken)
        m_runningToken->cancel();
    scheduleNext();
}

void LoudnessLibrary::followQueue()
{
    m_upcoming.clear();
    if (const auto& current = m_player.current())
        m_upcoming.append(current->path());
    const auto& queue = m_player.queue;
    // Takes up to upcomingCount tracks after queueIndex and skips negative positions. Example:
    // queueIndex −2 tries indexes −1 (skipped), 0 and 1.
    for (int i = 1; i <= upcomingCount && m_player.queueIndex + i < queue.size(); ++i)
        if (m_player.queueIndex + i >= 0)
            m_upcoming.append(queue.at(m_player.queueIndex + i).path());
    scheduleNext();
}

void LoudnessLibrary::updatePause()
{
    // Running quick analyses also pause the worker, so its decoding does not compete with them.
    const bool paused = m_player.importing() || m_player.discProgress().has_value() || m_quickAnalyses > 0;
    if (paused == m_paused)
        return;
    m_paused = paused;
    // The analysis in progress gives way at once; its track is done again.
    if (m_paused && m_runningToken)
        m_runningToken->cancel();
    scheduleNext();
}

void LoudnessLibrary::recountDone()
{
    int done = 0;
    // Done paths of removed tracks stay in m_done but are not counted.
    for (const QString& path : std::as_const(m_done))
        done += m_libraryPaths.contains(path) ? 1 : 0;
    if (done != m_doneInLibrary) {
        m_doneInLibrary = done;
        Q_EMIT progressChanged();
    }
}

bool LoudnessLibrary::needsWork(const QString& path) const
{
    // Paths outside the library never get work, which also discards stale items in the upcoming
    // and new lists.
    return m_libraryPaths.contains(path) && !m_done.contains(path);
}

std::optional<QString> LoudnessLibrary::nextPath()
{
    for (const QString& path : std::as_const(m_upcoming))
        if (needsWork(path))
            return path;
    // New paths are consumed as they are checked, so each is offered at most once from this list.
    // The upcoming list is read again on every call.
    while (!m_newPaths.isEmpty()) {
        const QString path = m_newPaths.takeFirst();
        if (needsWork(path))
            return path;
    }
    const auto& library = m_player.library();
    // The cursor only moves past tracks needing no work and stops on the one returned, so one pass
    // over the library serves many jobs until the next reset.
    for (; m_restCursor < library.size(); ++m_restCursor)
        if (needsWork(library.at(m_restCursor).path()))
            return library.at(m_restCursor).path();
    return std::nullopt;
}

void LoudnessLibrary::scheduleNext()
{
    // At most one job at a time: its result must pass through takeResult before another starts.
    if (!m_loaded || m_running || m_paused)
        return;
    const auto path = nextPath();
    if (!path) {
        // Emitted on every call that finds nothing, not only the first.
        Q_EMIT becameIdle();
        return;
    }
    m_running = *path;
    const CancellationToken token;
    m_runningToken = token;
    const auto stored = m_entries.constFind(*path);
    const std::optional<LoudnessEntry> known
        = stored != m_entries.cend() && stored->measurement ? std::optional<LoudnessEntry>(*stored) : std::nullopt;
    // The destructor waits for the worker: the job may use `this`.
    auto job = QtConcurrent::run(&m_worker, [this, path = *path, known, token]() -> JobResult {
        try {
            const auto identity = fileIdentity(path);
            // A missing file yields no entry, and takeResult then drops any stored entry.
            if (!identity)
                return { path, std::nullopt };
            // The file matches its stored entry, so takeResult marks it done without storing or
            // saving.
            if (known && known->identity == *identity)
                return { path, known, true };
            // Tags count at once, long before the analysis ends.
            const auto tagsRead = [this, path](const LoudnessEntry& entry) {
                QMetaObject::invokeMethod(
                    this, [this, path, entry] { recordTags(path, entry); }, Qt::QueuedConnection);
            };
            return { path, readEntry(path, token, tagsRead) };
        } catch (const CancellationError&) {
            return { path, std::nullopt, false, true };
        } catch (...) {
            return { path, std::nullopt };
        }
    });
    job.then(this, [this](const JobResult& result) { takeResult(result); });
}

void LoudnessLibrary::recordTags(const QString& path, const LoudnessEntry& entry)
{
    auto stored = m_entries.find(path);
    // Tags never replace a measured entry of the same file. A changed or unmeasured file takes the
    // tag-only entry at once, so gains can use it before the analysis ends.
    if (stored != m_entries.end() && stored->identity == entry.identity && stored->measurement)
        return;
    m_entries.insert(path, entry);
    m_albumValues.clear();
}

void LoudnessLibrary::takeResult(const JobResult& result)
{
    m_running.reset();
    m_runningToken.reset();
    // A cancelled job changes nothing, so its path stays undone.
    if (!result.cancelled) {
        m_done.insert(result.path);
        if (result.entry && !result.unchanged) {
            m_entries.insert(result.path, *result.entry);
            m_albumValues.clear();
            scheduleSave();
        } else if (!result.entry && m_entries.remove(result.path) > 0) {
            scheduleSave();
        }
        // Progress counts only paths still in the library when the result arrives.
        if (m_libraryPaths.contains(result.path)) {
            ++m_doneInLibrary;
            Q_EMIT progressChanged();
        }
    }
    scheduleNext();
}

void LoudnessLibrary::scheduleSave()
{
    // A running timer is not restarted, so changes within the delay share one write, 3 s after the
    // first.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void LoudnessLibrary::save()
{
    // Only one write runs at a time. A request made meanwhile runs once afterwards, with the
    // entries as they are then.
    if (m_saving) {
        m_saveAgain = true;
        return;
    }
    // Entries of removed tracks go once the library is whole again.
    if (!m_player.importing() && !m_libraryPaths.isEmpty())
        m_entries.removeIf([this](const auto& entry) { return !m_libraryPaths.contains(entry.key()); });
    m_saving = true;
    auto writing = QtConcurrent::run(
        &utilityPool(), [path = m_storePath, entries = m_entries] { return writeLoudnessStore(path, entries); });
    writing.then(this, [this](const QString&) {
        m_saving = false;
        if (std::exchange(m_saveAgain, false))
            save();
    });
}

const LoudnessLibrary::Members& LoudnessLibrary::members()
{
    if (m_members)
        return *m_members;
    m_members = std::make_unique<Members>();
    // Tracks for which albumOf gives nothing get no place, so they never play in album order and
    // get no album values.
    QHash<AlbumID, QList<Track>> albums;
    for (const Track& track : m_player.library())
        if (const auto album = albumOf(track))
            albums[*album].append(track);
    for (auto it = albums.begin(); it != albums.end(); ++it) {
        // Album order by disc and track number; tracks without numbers by
        // file name, which is how their files were most likely named to play.
        std::sort(it->begin(), it->end(), [](const Track& a, const Track& b) { return a.path() < b.path(); });
        putInAlbumOrder(*it);
        QStringList& paths = m_members->albums[it.key()];
        for (const Track& track : *it) {
            // A place is the index in the ordered list: the third track gets 2.
            m_members->places.insert(track.path(), {it.key(), int(paths.size())});
            paths.append(track.path());
        }
    }
    return *m_members;
}

std::optional<AlbumID> LoudnessLibrary::albumOf(const Track& track) const
{
    // Tracks without an album name share no album.
    if (track.album().trimmed().isEmpty() || track.album() == unknownAlbum)
        return std::nullopt;
    return m_player.displayAlbumID(track);
}

TrackLoudness LoudnessLibrary::loudness(const Track& track)
{
    TrackLoudness result;
    // Track values come from the stored entry, else from this run's quick analysis. Album values
    // also need a stored entry for this track.
    const auto entry = m_entries.constFind(track.path());
    if (entry != m_entries.cend())
        result.track = trackGainValues(*entry);
    if (!result.track && m_quick.contains(track.path()))
        result.track = m_quick.value(track.path());
    if (entry == m_entries.cend())
        return result;
    const Members& all = members();
    const auto place = all.places.constFind(track.path());
    if (place == all.places.cend())
        return result;
    const AlbumID& album = place->first;
    // The cache holds only values computed for tracks without an album-gain tag, and only such
    // tracks read it.
    if (!entry->tags.albumGain && m_albumValues.contains(album)) {
        result.album = m_albumValues.value(album);
        return result;
    }
    std::vector<const LoudnessEntry*> entries;
    for (const QString& path : all.albums.value(album)) {
        const auto member = m_entries.constFind(path);
        // A member without any entry leaves the album value absent and uncached, so it is computed
        // again once that member has an entry.
        if (member == m_entries.cend())
            return result;
        entries.push_back(&*member);
    }
    result.album = albumGainValues(*entry, entries);
    if (!entry->tags.albumGain)
        m_albumValues.insert(album, result.album);
    return result;
}

bool LoudnessLibrary::playsInAlbumOrder(
    const Track& track, const std::optional<Track>& previous, const std::optional<Track>& following)
{
    const Members& all = members();
    const auto place = all.places.constFind(track.path());
    if (place == all.places.cend())
        return false;
    const auto adjacent = [&](const std::optional<Track>& other, int step) {
        if (!other)
            return false;
        const auto otherPlace = all.places.constFind(other->path());
        // A neighbour must be in the same album at the adjacent index. Example: a track at place 4
        // plays in album order after the place-3 track or before the place-5 track.
        return otherPlace != all.places.cend() && otherPlace->first == place->first
            && otherPlace->second == place->second + step;
    };
    return adjacent(previous, -1) || adjacent(following, 1);
}

QFuture<AppliedGain> LoudnessLibrary::gainFor(
    const Track& track, const std::optional<Track>& previous, const std::optional<Track>& following)
{
    const GainSettings& settings = m_settings.gainSettings();
    const bool albumOrder = settings.mode == LoudnessMode::automatic && playsInAlbumOrder(track, previous, following);
    const TrackLoudness known = loudness(track);
    // Known track values, or Off mode, decide at once with a ready future.
    if (known.track || settings.mode == LoudnessMode::off)
        return QtFuture::makeReadyFuture(remember(track, decideGain(settings, known, albumOrder)));

    // Never analysed: its tags, else a quick analysis, within the deadline.
    auto promise = std::make_shared<QPromise<AppliedGain>>();
    promise->start();
    const CancellationToken token;
    // settle is called twice, by the analysis and by the deadline. Whichever comes first decides
    // the gain and cancels the analysis; the later call only records any values.
    const auto settle = [this, promise, token, track, albumOrder](std::optional<GainValues> values) {
        if (values)
            m_quick.insert(track.path(), *values);
        if (promise->future().isFinished())
            return;
        token.cancel();
        TrackLoudness loudness;
        loudness.track = values;
        promise->addResult(remember(track, decideGain(m_settings.gainSettings(), loudness, albumOrder)));
        promise->finish();
    };
    // Counts running quick analyses. The worker stays paused until each one reports back in the
    // continuation below.
    ++m_quickAnalyses;
    updatePause();
    auto quick = QtConcurrent::run(&userInitiatedPool(), [path = track.path(), token]() -> std::optional<GainValues> {
        try {
            const LoudnessTags tags = readLoudnessTags(path);
            if (tags.trackGain)
                return GainValues { *tags.trackGain, std::nullopt, tags.trackPeak, LoudnessSource::tag };
            const LoudnessMeasurement measured = analyseLoudness(path, AnalysisDepth::quick, token);
            // A non-finite integrated loudness yields no value, and the fallback gain applies.
            if (!std::isfinite(measured.integrated))
                return std::nullopt;
            // The gain is the reference minus the measurement: a track at −12 LUFS gets −18 −
            // (−12) = −6 dB.
            return GainValues { referenceLoudness - measured.integrated, std::nullopt, measured.samplePeak,
                LoudnessSource::quickAnalysis };
        } catch (...) {
            return std::nullopt;
        }
    });
    quick.then(this, [this, settle](const std::optional<GainValues>& values) {
        settle(values);
        --m_quickAnalyses;
        updatePause();
    });
    // With this object as context, the timer does not fire after destruction.
    QTimer::singleShot(quickAnalysisDeadline, this, [settle] { settle(std::nullopt); });
    return promise->future();
}

QFuture<float> LoudnessLibrary::linearGainFor(
    const Track& track, const std::optional<Track>& previous, const std::optional<Track>& following)
{
    // The conversion runs on the main thread through the context object, so the linear future
    // resolves there too.
    return gainFor(track, previous, following).then(this, [](const AppliedGain& gain) { return gain.linear(); });
}

AppliedGain LoudnessLibrary::remember(const Track& track, const AppliedGain& gain)
{
    m_applied.insert(track.path(), gain);
    // Emitted for every decision, even one equal to the gain remembered before.
    Q_EMIT appliedGainChanged();
    return gain;
}

std::optional<AppliedGain> LoudnessLibrary::appliedGain(const Track& track) const
{
    const auto found = m_applied.constFind(track.path());
    return found != m_applied.cend() ? std::optional<AppliedGain>(*found) : std::nullopt;
}

QString LoudnessLibrary::currentGainText() const
{
    const auto& current = m_player.current();
    if (!current)
        return {};
    const auto gain = appliedGain(*current);
    return gain ? describeGain(*gain) : QString();
}

} // namespace lyrio
