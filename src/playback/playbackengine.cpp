#include "playback/playbackengine.h"

#include "library/player.h"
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

void removeFile(const QUrl& url) { QFile::remove(url.toLocalFile()); }

} // namespace

PlaybackEngine::PlaybackEngine(Player& player, AudioFilePlayerFactory openPlayer, VorbisDecoder decode,
                               QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_openPlayer(std::move(openPlayer))
    , m_decode(std::move(decode))
{
    m_player.setPlaybackControl(this);
}

PlaybackEngine::~PlaybackEngine()
{
    m_player.setPlaybackControl(nullptr);
    if (m_player.audio)
        m_player.audio->setFinishedHandler({});
}

void PlaybackEngine::select(const Track& track, const QList<Track>& list)
{
    const auto& current = m_player.current();
    if (current && current->id() == track.id() && m_player.audio)
        m_player.setSelected(std::nullopt);
    else
        m_player.setSelected(track);
    m_player.selectionQueue = m_player.selected() ? list : QList<Track>{};
}

void PlaybackEngine::play(const Track& track, const QList<Track>& list)
{
    m_player.setSelected(std::nullopt);
    m_player.selectionQueue.clear();
    m_player.queue = list;
    m_player.queueIndex = queuePosition(track, list);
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
        play(*selected, QList<Track>(m_player.selectionQueue));
        return;
    }
    if (m_player.loading())
        return;
    if (m_player.audio) {
        toggleAudio(*m_player.audio);
        return;
    }
    if (const auto current = m_player.current()) {
        start(*current); // a failed start: try again
        return;
    }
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
        m_player.progress().setElapsed(audio.currentTime());
    } else {
        // A finished track starts again from its beginning.
        if (m_player.elapsed() >= m_player.duration())
            seek(0);
        if (!audio.play())
            m_player.setAlert(describe(PlaybackError::output));
    }
    m_player.setPlaying(audio.isPlaying());
}

void PlaybackEngine::seek(double seconds)
{
    if (!m_player.audio)
        return;
    const double position = clampedPosition(seconds, m_player.duration());
    m_player.progress().setElapsed(position);
    m_player.audio->setCurrentTime(position);
}

void PlaybackEngine::tick()
{
    if (m_player.playing() && m_player.audio)
        m_player.progress().setElapsed(m_player.audio->currentTime());
}

void PlaybackEngine::previous()
{
    if (m_player.elapsed() > restartThreshold) {
        seek(0);
        return;
    }
    if (m_player.queue.isEmpty())
        return;
    m_player.queueIndex = previousPosition(m_player.queueIndex, int(m_player.queue.size()), m_player.history);
    start(m_player.queue.at(m_player.queueIndex));
}

void PlaybackEngine::next()
{
    const int count = int(m_player.queue.size());
    const auto position = nextPosition(m_player.queueIndex, count, m_player.shuffle(), m_player.repeatAll(),
                                       [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); });
    if (!position)
        return;
    if (m_player.queueIndex >= 0 && m_player.queueIndex < count)
        m_player.history.append(m_player.queueIndex);
    m_player.queueIndex = *position;
    start(m_player.queue.at(*position));
}

void PlaybackEngine::start(const Track& track)
{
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
    if (track.isVorbis()) {
        const CancellationToken cancellation;
        m_player.decodeTask = cancellation;
        // No exception may cross into the continuation's thread: the task
        // hands back the error's description instead.
        decoding = QtConcurrent::run(&userInitiatedPool(), [decode = m_decode, url = track.url(), cancellation] {
            try {
                return Decoded{decode(url, cancellation), {}};
            } catch (const PlaybackError& error) {
                return Decoded{std::nullopt, error.description()};
            } catch (const FileError& error) {
                return Decoded{std::nullopt, error.description()};
            } catch (const std::exception& error) {
                return Decoded{std::nullopt, QString::fromUtf8(error.what())};
            } catch (...) {
                return Decoded{std::nullopt, describe(PlaybackError::invalidAudio)};
            }
        });
    }
    QMetaObject::invokeMethod(
        this, [this, track, decoding, token = m_player.request] { finishStart(track, decoding, token); },
        Qt::QueuedConnection);
}

QCoro::Task<void> PlaybackEngine::finishStart(Track track, std::optional<QFuture<Decoded>> decoding, QUuid token)
{
    const QPointer<PlaybackEngine> alive(this);
    QUrl source = track.url();
    if (decoding) {
        const Decoded decoded = co_await *decoding;
        if (!alive) {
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
    if (m_player.request != token) {
        if (decoding)
            removeFile(source);
        co_return;
    }
    if (decoding)
        m_player.temporaryFile = source;

    std::unique_ptr<AudioFilePlayer> audio;
    try {
        audio = createAudio(source);
    } catch (const FileError& error) {
        failStart(track, token, error.description());
        co_return;
    }
    if (!audio->play()) {
        failStart(track, token, describe(PlaybackError::output));
        co_return;
    }
    m_player.audio = std::move(audio);
    m_player.setDuration(m_player.audio->duration());
    m_player.setPlaying(true);
    m_player.setLoading(false);
}

std::unique_ptr<AudioFilePlayer> PlaybackEngine::createAudio(const QUrl& source)
{
    auto audio = m_openPlayer(source);
    const quint64 serial = ++m_audioSerial;
    // The platform may notify from inside its own call stack; handle the
    // end as a task of its own, after that stack has unwound.
    audio->setFinishedHandler([this, serial](AudioFilePlayer*, bool success) {
        QMetaObject::invokeMethod(
            this, [this, serial, success] { audioPlayerDidFinishPlaying(serial, success); }, Qt::QueuedConnection);
    });
    audio->setVolume(float(m_player.volume()));
    return audio;
}

void PlaybackEngine::failStart(const Track& track, const QUuid& token, const QString& description)
{
    if (m_player.request != token)
        return;
    m_player.cleanTemporaryFile();
    m_player.setAlert(QStringLiteral("Couldn’t play ") + track.title() + QStringLiteral(". ") + description);
    m_player.setLoading(false);
}

void PlaybackEngine::audioPlayerDidFinishPlaying(quint64 serial, bool success)
{
    if (!m_player.audio || serial != m_audioSerial)
        return;
    m_player.setPlaying(false);
    m_player.progress().setElapsed(m_player.duration());
    if (success)
        next();
    else
        m_player.setAlert(describe(PlaybackError::invalidAudio));
}

} // namespace lyrio
