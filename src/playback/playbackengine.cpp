/*
 * Drives a Player's playback: starting tracks, pausing and resuming, seeking, moving through the
 * queue, and handing over gaplessly to the next track. A start cancels whatever came before,
 * stamps a new request UUID, and completes in a queued coroutine that awaits an optional
 * background Ogg Vorbis decode and a gain future; the coroutine drops its result if the request
 * has changed in the meantime. Each audio player gets a serial, so that only the current player's
 * end counts. For gapless play, a Prepared record decides the next track ahead of time and decodes
 * it early. A single-shot timer opens it preparationLead seconds before the end and chains it to
 * the current player. The record is taken over at the end if the queue state it was decided from
 * still holds.
 */
#include "playback/playbackengine.h"

#include "library/player.h"
#include "media/oggcodec.h"
#include "model/playbackerror.h"
#include "platform/backgroundpools.h"
#include "platform/fileerror.h"
#include "playback/queueplan.h"

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTask>

namespace lyrio {

namespace {

QString describe(PlaybackError::Kind kind) { return PlaybackError::description(kind); }

// The result of QFile::remove is ignored.
void removeFile(const QUrl& url) { QFile::remove(url.toLocalFile()); }

// How long before the end of a track the next one's file player opens: ample
// for opening a file and decoding its first block even on a busy machine,
// short enough that two tracks are rarely open at once.
constexpr double preparationLead = 5.0;
// How often the opening of a prepared track looks again for its gain.
constexpr int gainRetryMs = 50;

// Compares track ids in order; lists of different lengths are never equal.
bool sameTracks(const QList<Track>& a, const QList<Track>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const Track& x, const Track& y) { return x.id() == y.id(); });
}

int randomBelow(int bound) { return int(QRandomGenerator::global()->bounded(bound)); }

} // namespace

// The track that follows the current one, decided ahead, with what the
// decision was made from.
struct PlaybackEngine::Prepared {
    explicit Prepared(Track next)
        : track(std::move(next))
    {
    }
    // Owns a player and possibly a temporary file that the destructor removes, so a copy would
    // remove that file twice.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // Taken from m_preparations, so a decode that finishes after this record has been replaced is
    // recognised as stale.
    quint64 preparation = 0;
    // Queue index of `track`, reused at the end so that a shuffle is not drawn again.
    int position = 0;
    Track track;
    // The current start's request, queue, index, shuffle and repeat at the moment of decision;
    // preparedStillHolds compares them with the Player.
    QUuid request;
    QList<Track> queue;
    int queueIndex = 0;
    bool shuffle = false;
    bool repeatAll = false;

    // Set only for an Ogg Vorbis track, whose decoded file arrives later in temporaryFile.
    std::optional<CancellationToken> decodeTask;
    std::optional<QUrl> temporaryFile;
    // The decode or the opening failed: the end of the current track starts
    // it as usual, which reports the failure.
    bool failed = false;
    std::unique_ptr<AudioFilePlayer> audio;
    quint64 serial = 0;
    // Whether chainNext accepted the player, meaning it follows the current one without a stop.
    bool joined = false;
    QFuture<float> gain;

    // The finished handler is cleared before the player is destroyed, so that no end is reported
    // for it. Any decoded file not handed over is removed.
    ~Prepared()
    {
        if (decodeTask)
            decodeTask->cancel();
        if (audio)
            audio->setFinishedHandler({});
        audio.reset();
        if (temporaryFile)
            removeFile(*temporaryFile);
    }
};

PlaybackEngine::PlaybackEngine(Player& player, AudioFilePlayerFactory openPlayer, VorbisDecoder decode,
                               QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_openPlayer(std::move(openPlayer))
    , m_decode(std::move(decode))
{
    // The Player routes its playback commands to this engine until the destructor clears that
    // link.
    m_player.setPlaybackControl(this);
    m_prepareTimer.setSingleShot(true);
    connect(&m_prepareTimer, &QTimer::timeout, this, &PlaybackEngine::openPrepared);
    // Shuffle and repeat decide the next track, so any change discards the decision outright.
    connect(&m_player, &Player::shuffleChanged, this, [this] { reconsiderPrepared(true); });
    connect(&m_player, &Player::repeatAllChanged, this, [this] { reconsiderPrepared(true); });
    // Removal changes the queue before the library; stopping playback
    // changes the current track.
    connect(&m_player, &Player::libraryChanged, this, [this] { reconsiderPrepared(false); });
    connect(&m_player, &Player::currentChanged, this, [this] { reconsiderPrepared(false); });
    // A prepared player may start playing joined, without passing through createAudio again, so it
    // must follow volume changes too.
    connect(&m_player, &Player::volumeChanged, this, [this] {
        if (m_prepared && m_prepared->audio)
            m_prepared->audio->setVolume(float(m_player.volume()));
    });
}

PlaybackEngine::~PlaybackEngine()
{
    // The prepared record goes first, taking its player, handler and temporary file with it; then
    // the current player's handler is cleared, so that it can no longer post ends to this engine.
    m_prepared.reset();
    m_player.setPlaybackControl(nullptr);
    if (m_player.audio)
        m_player.audio->setFinishedHandler({});
}

void PlaybackEngine::setGapless(bool gapless)
{
    m_gapless = gapless;
    // Turning gapless off makes schedulePreparation stop the timer and preparedStillHolds fail.
    reconsiderPrepared(true);
}

void PlaybackEngine::select(const Track& track, const QList<Track>& list)
{
    const auto& current = m_player.current();
    // Selecting the track that is already playing clears the selection instead.
    if (current && current->id() == track.id() && m_player.audio)
        m_player.setSelected(std::nullopt);
    else
        m_player.setSelected(track);
    // The selection's list is kept only while something is selected.
    m_player.selectionQueue = m_player.selected() ? list : QList<Track>{};
    reconsiderPrepared(true);
}

void PlaybackEngine::play(const Track& track, const QList<Track>& list)
{
    m_player.setSelected(std::nullopt);
    m_player.selectionQueue.clear();
    m_player.queue = list;
    m_player.queueIndex = queuePosition(track, list);
    // History holds indices into the old queue, which mean nothing in the new list.
    m_player.history.clear();
    start(track);
}

void PlaybackEngine::activateTrack(const Track& track, const QList<Track>& list)
{
    const auto& current = m_player.current();
    if (current && current->id() == track.id()) {
        if (m_player.audio) {
            m_player.setSelected(std::nullopt);
            m_player.selectionQueue.clear();
            toggleAudio(*m_player.audio);
            return;
        }
        // Still being prepared: a second activation must not restart it.
        if (m_player.loading())
            return;
    }
    play(track, list);
}

void PlaybackEngine::toggle()
{
    if (const auto selected = m_player.selected()) {
        // A copy is needed: play clears selectionQueue before it reads its list argument.
        play(*selected, QList<Track>(m_player.selectionQueue));
        return;
    }
    if (m_player.loading())
        return;
    if (m_player.audio) {
        toggleAudio(*m_player.audio);
        return;
    }
    // A current track without a player means its start failed.
    if (const auto current = m_player.current()) {
        start(*current); // a failed start: try again
        return;
    }
    // With nothing current, plays the first visible track within the visible list.
    const QList<Track> visible = m_player.tracks().toList();
    if (!visible.isEmpty())
        play(visible.first(), visible);
}

void PlaybackEngine::toggleCurrentTrack()
{
    if (m_player.audio)
        toggleAudio(*m_player.audio);
}

void PlaybackEngine::toggleAudio(AudioFilePlayer& audio)
{
    if (m_player.playing()) {
        audio.pause();
        // Storing the player's time keeps the shown position where the pause happened.
        m_player.progress().setElapsed(audio.currentTime());
    } else {
        // A finished track starts again from its beginning.
        if (m_player.elapsed() >= m_player.duration())
            seek(0);
        if (!audio.play())
            m_player.setAlert(describe(PlaybackError::output));
    }
    // Reads the player's real state, so a failed play leaves playing false.
    m_player.setPlaying(audio.isPlaying());
    // When paused, the timer is stopped; on resume it is rescheduled from the time remaining.
    schedulePreparation();
}

void PlaybackEngine::seek(double seconds)
{
    if (!m_player.audio)
        return;
    // What was joined to the old position must go before the seek.
    discardPrepared();
    const double position = clampedPosition(seconds, m_player.duration());
    m_player.progress().setElapsed(position);
    m_player.audio->setCurrentTime(position);
    schedulePreparation();
}

void PlaybackEngine::tick()
{
    if (m_player.playing() && m_player.audio)
        m_player.progress().setElapsed(m_player.audio->currentTime());
}

void PlaybackEngine::previous()
{
    // The stored position is only as fresh as the window's last tick, and
    // there is none while the window is minimised.
    tick();
    if (m_player.elapsed() > restartThreshold) {
        seek(0);
        return;
    }
    if (m_player.queue.isEmpty())
        return;
    // Uses the history to step back.
    m_player.queueIndex = previousPosition(m_player.queueIndex, int(m_player.queue.size()), m_player.history);
    start(m_player.queue.at(m_player.queueIndex));
}

void PlaybackEngine::next()
{
    // A manual next discards any decision made ahead and draws again.
    discardPrepared();
    const auto position = nextPosition(m_player.queueIndex, int(m_player.queue.size()), m_player.shuffle(),
                                       m_player.repeatAll(), randomBelow);
    // No next position means the current track stays as it is.
    if (!position) {
        schedulePreparation();
        return;
    }
    advanceTo(*position);
}

void PlaybackEngine::advanceTo(int position)
{
    // An index outside the queue is not recorded in the history.
    if (m_player.queueIndex >= 0 && m_player.queueIndex < m_player.queue.size())
        m_player.history.append(m_player.queueIndex);
    m_player.queueIndex = position;
    start(m_player.queue.at(position));
}

QFuture<PlaybackEngine::Decoded> PlaybackEngine::decodeInBackground(const QUrl& url,
                                                                    const CancellationToken& cancellation) const
{
    // No exception may cross into the continuation's thread: the task
    // hands back the error's description instead.
    return QtConcurrent::run(&userInitiatedPool(), [decode = m_decode, url, cancellation] {
        try {
            return Decoded{decode(url, cancellation), {}};
        } catch (const PlaybackError& error) {
            return Decoded{std::nullopt, error.description()};
        } catch (const FileError& error) {
            return Decoded{std::nullopt, error.description()};
        } catch (const std::exception& error) {
            return Decoded{std::nullopt, QString::fromUtf8(error.what())};
        } catch (...) {
            // An exception of an unknown type is reported as invalid audio.
            return Decoded{std::nullopt, describe(PlaybackError::invalidAudio)};
        }
    });
}

QFuture<float> PlaybackEngine::requestGain(const Track& track, const std::optional<Track>& previous,
                                           int position) const
{
    // With no gain source, the gain is a ready 1.0.
    if (!m_gainSource)
        return QtFuture::makeReadyFuture(1.0F);
    // What the queue plays after it, unless a shuffle draw decides that.
    std::optional<Track> following;
    // Example: at position 3 of 5 the following track is queue[4]; at position 4 there is none,
    // even with repeat on.
    if (!m_player.shuffle() && position >= 0 && position + 1 < m_player.queue.size())
        following = m_player.queue.at(position + 1);
    return m_gainSource(track, previous, following);
}

void PlaybackEngine::start(const Track& track)
{
    discardPrepared();
    // Captured before setCurrent so that the gain request can see the track that played before.
    const std::optional<Track> previous = m_player.current();
    // A new request makes any pending finishStart or failStart from an earlier start stale.
    m_player.request = QUuid::createUuid();
    if (m_player.decodeTask)
        m_player.decodeTask->cancel();
    if (m_player.audio)
        m_player.audio->stop();
    m_player.audio.reset();
    m_player.cleanTemporaryFile();
    m_player.setCurrent(track);
    m_player.setPlaying(false);
    m_player.progress().setElapsed(0);
    m_player.setDuration(track.duration());
    m_player.setLoading(true);

    std::optional<QFuture<Decoded>> decoding;
    m_player.decodeTask.reset();
    // Ogg Vorbis is decoded to a file first; other tracks are opened directly from their URL.
    if (isOggVorbis(track)) {
        const CancellationToken cancellation;
        m_player.decodeTask = cancellation;
        decoding = decodeInBackground(track.url(), cancellation);
    }
    const QFuture<float> gain = requestGain(track, previous, m_player.queueIndex);
    // Queued, so the coroutine begins in a later turn of the event loop, after start() has
    // returned.
    QMetaObject::invokeMethod(
        this, [this, track, decoding, gain, token = m_player.request] { finishStart(track, decoding, gain, token); },
        Qt::QueuedConnection);
}

QCoro::Task<void> PlaybackEngine::finishStart(Track track, std::optional<QFuture<Decoded>> decoding,
                                              QFuture<float> gainDecision, QUuid token)
{
    // Guards every resumption after co_await, since the engine may be destroyed while it waits.
    const QPointer<PlaybackEngine> alive(this);
    QUrl source = track.url();
    if (decoding) {
        const Decoded decoded = co_await *decoding;
        if (!alive) {
            // With the engine gone, nothing else owns the decoded file, so it is removed here.
            if (decoded.file)
                removeFile(*decoded.file);
            co_return;
        }
        if (!decoded.file) {
            failStart(track, token, decoded.error);
            co_return;
        }
        source = *decoded.file;
    }
    const float gain = co_await gainDecision;
    if (!alive) {
        if (decoding)
            removeFile(source);
        co_return;
    }
    // A newer start superseded this one, so its decoded file is discarded.
    if (m_player.request != token) {
        if (decoding)
            removeFile(source);
        co_return;
    }
    // From here on the Player owns the file, and cleanTemporaryFile removes it later.
    if (decoding)
        m_player.temporaryFile = source;

    std::unique_ptr<AudioFilePlayer> audio;
    quint64 serial = 0;
    try {
        // createAudio may throw FileError while opening the source.
        std::tie(audio, serial) = createAudio(source, gain);
    } catch (const FileError& error) {
        failStart(track, token, error.description());
        co_return;
    }
    if (!audio->play()) {
        failStart(track, token, describe(PlaybackError::output));
        co_return;
    }
    // The player is installed only after play succeeds; on failure audio stays empty, so toggle()
    // tries the start again.
    m_player.audio = std::move(audio);
    m_currentSerial = serial;
    m_player.setDuration(m_player.audio->duration());
    m_player.setPlaying(true);
    m_player.setLoading(false);
    schedulePreparation();
}

std::pair<std::unique_ptr<AudioFilePlayer>, quint64> PlaybackEngine::createAudio(const QUrl& source, float gain)
{
    auto audio = m_openPlayer(source);
    audio->setTrackGain(gain);
    // Each player gets a fresh serial; audioPlayerDidFinishPlaying ignores ends from any other.
    const quint64 serial = ++m_audioSerials;
    // The platform may notify from inside its own call stack; handle the
    // end as a task of its own, after that stack has unwound.
    audio->setFinishedHandler([this, serial](AudioFilePlayer*, bool success) {
        QMetaObject::invokeMethod(
            this, [this, serial, success] { audioPlayerDidFinishPlaying(serial, success); }, Qt::QueuedConnection);
    });
    // Volume is applied apart from the track gain set above.
    audio->setVolume(float(m_player.volume()));
    return {std::move(audio), serial};
}

void PlaybackEngine::failStart(const Track& track, const QUuid& token, const QString& description)
{
    // A failure from a superseded start is ignored.
    if (m_player.request != token)
        return;
    m_player.cleanTemporaryFile();
    m_player.setAlert(QStringLiteral("Couldn’t play ") + track.title() + QStringLiteral(". ") + description);
    m_player.setLoading(false);
}

void PlaybackEngine::audioPlayerDidFinishPlaying(quint64 serial, bool success)
{
    // Example: after player 5 is replaced by player 6, a late end from 5 is dropped here.
    if (!m_player.audio || serial != m_currentSerial)
        return;
    // A successful end with a valid prepared track hands over gaplessly.
    if (success && takeOverPrepared())
        return;
    m_player.setPlaying(false);
    m_player.progress().setElapsed(m_player.duration());
    if (success) {
        next();
    } else {
        // A playback failure drops the prepared track and raises an alert instead of advancing.
        discardPrepared();
        m_player.setAlert(describe(PlaybackError::invalidAudio));
    }
}

// --- Gapless preparation ------------------------------------------------------

void PlaybackEngine::schedulePreparation()
{
    // Nothing is prepared while gapless is off, no player exists or a start is still loading.
    if (!m_gapless || !m_player.audio || m_player.loading()) {
        m_prepareTimer.stop();
        return;
    }
    if (!m_prepared)
        decideNext();
    // Due means: decided, not yet opened, not failed, and either not decoded at all or decoded
    // already.
    const bool due = m_prepared && !m_prepared->audio && !m_prepared->failed
        && (!m_prepared->decodeTask || m_prepared->temporaryFile);
    if (!due || !m_player.playing()) {
        m_prepareTimer.stop();
        return;
    }
    const double remaining = m_player.duration() - m_player.audio->currentTime();
    // Example: duration 200 s at 180 s leaves 20 s, so the timer fires in 15000 ms; with 3 s
    // remaining it fires at once. The delay is capped at 3600 s.
    m_prepareTimer.start(int(std::clamp(remaining - preparationLead, 0.0, 3600.0) * 1000));
}

void PlaybackEngine::decideNext()
{
    // The draw happens now, shuffle included, and the Prepared record keeps its outcome.
    const auto position = nextPosition(m_player.queueIndex, int(m_player.queue.size()), m_player.shuffle(),
                                       m_player.repeatAll(), randomBelow);
    if (!position)
        return;
    auto prepared = std::make_unique<Prepared>(m_player.queue.at(*position));
    prepared->preparation = ++m_preparations;
    prepared->position = *position;
    prepared->request = m_player.request;
    prepared->queue = m_player.queue;
    prepared->queueIndex = m_player.queueIndex;
    prepared->shuffle = m_player.shuffle();
    prepared->repeatAll = m_player.repeatAll();
    // The gain is requested now, with the current track as the previous one.
    prepared->gain = requestGain(prepared->track, m_player.current(), *position);
    m_prepared = std::move(prepared);
    // A decode takes far longer than opening a file: it starts right away.
    if (isOggVorbis(m_prepared->track)) {
        const CancellationToken cancellation;
        m_prepared->decodeTask = cancellation;
        finishPreparedDecode(decodeInBackground(m_prepared->track.url(), cancellation), m_prepared->preparation);
    }
}

QCoro::Task<void> PlaybackEngine::finishPreparedDecode(QFuture<Decoded> decoding, quint64 preparation)
{
    const QPointer<PlaybackEngine> alive(this);
    const Decoded decoded = co_await decoding;
    // A stale or discarded preparation removes its decoded file.
    if (!alive || !m_prepared || m_prepared->preparation != preparation) {
        if (decoded.file)
            removeFile(*decoded.file);
        co_return;
    }
    if (!decoded.file) {
        // A failed decode leaves the end of the current track to start this one normally, which
        // reports the error.
        m_prepared->failed = true;
        co_return;
    }
    m_prepared->temporaryFile = decoded.file;
    // The decoded file is here, so the opening can now be scheduled.
    schedulePreparation();
}

void PlaybackEngine::openPrepared()
{
    if (!m_prepared || m_prepared->audio || m_prepared->failed || !m_player.audio)
        return;
    // The timer is early or the position moved: wait on.
    if (m_player.duration() - m_player.audio->currentTime() > preparationLead + 0.25) {
        schedulePreparation();
        return;
    }
    // A quick analysis ends within its short deadline.
    if (!m_prepared->gain.isFinished()) {
        m_prepareTimer.start(gainRetryMs);
        return;
    }
    try {
        // Opens the decoded file if there is one, otherwise the track's URL. A FileError marks the
        // record as failed.
        std::tie(m_prepared->audio, m_prepared->serial)
            = createAudio(m_prepared->temporaryFile.value_or(m_prepared->track.url()), m_prepared->gain.result());
    } catch (const FileError&) {
        m_prepared->failed = true;
        return;
    }
    // If chaining is refused, takeOverPrepared stops the old player and then starts this one.
    m_prepared->joined = m_player.audio->chainNext(*m_prepared->audio);
}

void PlaybackEngine::discardPrepared()
{
    // Stopped first, so that openPrepared cannot fire for a record that no longer exists.
    m_prepareTimer.stop();
    m_prepared.reset();
}

bool PlaybackEngine::preparedStillHolds() const
{
    // Holds only while gapless is on and the start, queue index, shuffle, repeat and queue track
    // ids all match the moment of decision.
    return m_prepared && m_gapless && m_prepared->request == m_player.request
        && m_prepared->queueIndex == m_player.queueIndex && m_prepared->shuffle == m_player.shuffle()
        && m_prepared->repeatAll == m_player.repeatAll() && sameTracks(m_prepared->queue, m_player.queue);
}

void PlaybackEngine::reconsiderPrepared(bool always)
{
    // With `always`, the record is discarded even if it still holds.
    if (!m_prepared || (!always && preparedStillHolds()))
        return;
    discardPrepared();
    schedulePreparation();
}

bool PlaybackEngine::takeOverPrepared()
{
    if (!preparedStillHolds()) {
        // A false return lets the caller go on with an ordinary end and next().
        discardPrepared();
        return false;
    }
    std::unique_ptr<Prepared> prepared = std::move(m_prepared);
    m_prepareTimer.stop();
    // The fields change as at the end of a track followed by next() and a
    // start, in the same order, so that observers see the same boundary; only
    // the audio does not wait for the loading.
    m_player.setPlaying(false);
    m_player.progress().setElapsed(m_player.duration());
    if (!prepared->audio) {
        // Not ready (or failed): start it as usual, without drawing again.
        const int position = prepared->position;
        prepared.reset();
        advanceTo(position);
        return true;
    }
    if (m_player.queueIndex >= 0 && m_player.queueIndex < m_player.queue.size())
        m_player.history.append(m_player.queueIndex);
    m_player.queueIndex = prepared->position;
    // The new request makes any pending start stale.
    m_player.request = QUuid::createUuid();
    std::unique_ptr<AudioFilePlayer> finished = std::move(m_player.audio);
    // The handler is cleared before the player is released, so that the old track's end is not
    // reported.
    finished->setFinishedHandler({});
    if (!prepared->joined)
        finished->stop();
    finished.reset();
    m_player.cleanTemporaryFile();
    const Track track = prepared->track;
    m_player.setCurrent(track);
    m_player.progress().setElapsed(0);
    m_player.setDuration(track.duration());
    m_player.setLoading(true);
    // The decode task and the file move to the Player, so the Prepared destructor no longer
    // cancels or removes them.
    m_player.decodeTask = std::exchange(prepared->decodeTask, std::nullopt);
    m_player.temporaryFile = std::exchange(prepared->temporaryFile, std::nullopt);
    // Held in a shared pointer so the queued lambda, which must be copyable, can carry the player.
    auto audio = std::make_shared<std::unique_ptr<AudioFilePlayer>>(std::move(prepared->audio));
    const quint64 serial = prepared->serial;
    prepared.reset();
    // A joined player may already be playing. On a play failure the audio is never installed.
    if (!(*audio)->isPlaying() && !(*audio)->play()) {
        failStart(track, m_player.request, describe(PlaybackError::output));
        return true;
    }
    // As a start, it completes in a task of its own. A joined player is
    // paused if the track before was paused at its end.
    QMetaObject::invokeMethod(
        this,
        [this, audio, serial, token = m_player.request, playing = (*audio)->isPlaying()] {
            // If a newer start came first, this player is dropped together with the shared
            // pointer.
            if (m_player.request != token)
                return;
            m_player.audio = std::move(*audio);
            m_currentSerial = serial;
            m_player.setDuration(m_player.audio->duration());
            m_player.setPlaying(playing);
            m_player.setLoading(false);
            schedulePreparation();
        },
        Qt::QueuedConnection);
    // True tells the caller that the end has been handled.
    return true;
}

} // namespace lyrio
