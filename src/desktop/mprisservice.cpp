/*
 * Bridges the Player to MPRIS: it reads Player state into the MPRIS properties, carries bus
 * commands out on the Player, and reports changes. Player signals schedule one deferred
 * sendChanges. sendChanges compares the current property map with the last one reported and sends
 * only the differences, as a Qt signal and, once the service is published, as a PropertiesChanged
 * message. Position is not a reported property; a baseline time and a timer instead let
 * followPosition tell a jump from steady play. OpenUri plays a file already in the library, or
 * adds it and waits through libraryChanged for its copy to appear.
 */
#include "desktop/mprisservice.h"

#include "desktop/mprisadaptors.h"
#include "library/player.h"
#include "playback/queueplan.h"

#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace lyrio {

namespace {

// Whether `copy` is the managed copy the import made of a file named `name`:
// the same name, or the same with " (N)" before the extension.
bool isCopyOf(const QString& copy, const QString& name)
{
    if (copy == name)
        return true;
    const QFileInfo original(name);
    const QString suffix = original.suffix().isEmpty() ? QString() : QStringLiteral(".") + original.suffix();
    // Example: for the name "Song.flac" the pattern is ^Song \(\d+\)\.flac$, which matches "Song
    // (2).flac" but not "Song 2.flac". A name without an extension gets no trailing dot. Escaping
    // keeps dots and brackets in the name literal.
    const QRegularExpression numbered(QStringLiteral("^") + QRegularExpression::escape(original.completeBaseName())
                                      + QStringLiteral(" \\(\\d+\\)") + QRegularExpression::escape(suffix)
                                      + QStringLiteral("$"));
    return numbered.match(copy).hasMatch();
}

} // namespace

MprisService::MprisService(Player& player, MprisHooks hooks, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_hooks(std::move(hooks))
{
    // Both adaptors become children of this object; publish exports them with ExportAdaptors.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);

    // Any of these signals may change a property, so each one only schedules an update and never
    // sends one directly.
    for (const auto signal : {&Player::currentChanged, &Player::playingChanged, &Player::loadingChanged,
                              &Player::durationChanged, &Player::shuffleChanged, &Player::repeatAllChanged,
                              &Player::volumeChanged, &Player::libraryChanged, &Player::namesChanged})
        connect(&m_player, signal, this, &MprisService::scheduleUpdate);
    // A new track clears the Stopped state. It also restarts the position baseline, so the change
    // in elapsed time is not taken for a seek.
    connect(&m_player, &Player::currentChanged, this, [this] {
        m_stopped = false;
        resetPositionBaseline();
    });
    // Starting to play leaves the Stopped state, while pausing keeps it. The baseline restarts
    // either way, because followPosition counts elapsed time only while playing.
    connect(&m_player, &Player::playingChanged, this, [this] {
        if (m_player.playing())
            m_stopped = false;
        resetPositionBaseline();
    });
    connect(&m_player.progress(), &PlaybackProgress::elapsedChanged, this, &MprisService::followPosition);
    // Queued: the import run is in the middle of appending when it tells.
    connect(&m_player, &Player::libraryChanged, this, &MprisService::playWhenImported, Qt::QueuedConnection);
    connect(
        &m_player, &Player::importingChanged, this,
        [this] {
            // The run ended without the file: the import's message says why.
            if (!m_player.importing())
                m_open.reset();
        },
        Qt::QueuedConnection);
    // The first report holds the state at construction, so the first sendChanges carries only what
    // changed after it.
    m_reported = playerProperties();
    resetPositionBaseline();
}

MprisService::~MprisService()
{
    // Runs only after a successful publish. The name is released before the object, the reverse of
    // the order publish used.
    if (m_bus) {
        m_bus->unregisterService(mpris::serviceName);
        m_bus->unregisterObject(mpris::objectPath);
    }
}

bool MprisService::publish(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    // The object first, so that no call can reach the name before it.
    if (!bus.registerObject(mpris::objectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // If the name is taken, the object is withdrawn again, so a failed publish leaves nothing on
    // the bus.
    if (!bus.registerService(mpris::serviceName)) {
        bus.unregisterObject(mpris::objectPath);
        return false;
    }
    // Set only on success. sendChanges and the destructor use it to tell whether the service is
    // published.
    m_bus = bus;
    return true;
}

// --- Properties ----------------------------------------------------------------

QString MprisService::playbackStatus() const
{
    const auto& current = m_player.current();
    // atEnd needs a known duration; with a duration of 0 the track never counts as ended.
    return mpris::playbackStatus({
        .hasCurrent = current.has_value(),
        .playing = m_player.playing(),
        .loading = m_player.loading(),
        .hasAudio = m_player.audio != nullptr,
        .atEnd = m_player.duration() > 0 && m_player.elapsed() >= m_player.duration(),
        .stopped = m_stopped,
    });
}

std::optional<mpris::TrackFacts> MprisService::currentFacts() const
{
    const auto& current = m_player.current();
    if (!current)
        return std::nullopt;
    // The engine replaces the tag's length by the player's own once it plays.
    const double duration = m_player.duration() > 0 ? m_player.duration() : current->duration();
    return mpris::TrackFacts{
        .url = current->url(),
        .title = m_player.name(NameField::title, *current),
        .artist = m_player.name(NameField::artist, *current),
        .album = m_player.name(NameField::album, *current),
        .duration = duration,
        .artwork = artworkOf(*current),
    };
}

QUrl MprisService::artworkOf(const Track& track) const
{
    // When a hook is given, it alone decides, even if it returns an empty URL. Otherwise the
    // track's stored art file is used, and a track without one gets an empty URL.
    if (m_hooks.artwork)
        return m_hooks.artwork(track);
    if (track.art() && !track.art()->storedFile().isEmpty())
        return QUrl::fromLocalFile(track.art()->storedFile());
    return {};
}

QVariantMap MprisService::metadata() const { return mpris::metadata(currentFacts()); }

double MprisService::elapsedNow() const
{
    // The stored position is only sampled four times a second.
    if (m_player.audio && m_player.playing())
        return m_player.audio->currentTime();
    return m_player.elapsed();
}

qlonglong MprisService::position() const { return mpris::microseconds(elapsedNow()); }

double MprisService::volume() const { return m_player.volume(); }

void MprisService::setVolume(double volume)
{
    // Example: 1.5 becomes 1.0 and -0.2 becomes 0.0. An unchanged value is not passed on, so the
    // Player is only told of real changes.
    const double clamped = std::clamp(volume, 0.0, 1.0);
    if (clamped != m_player.volume())
        m_player.setVolume(clamped);
}

bool MprisService::shuffle() const { return m_player.shuffle(); }

void MprisService::setShuffle(bool shuffle)
{
    if (shuffle != m_player.shuffle())
        m_player.setShuffle(shuffle);
}

QString MprisService::loopStatus() const { return mpris::loopStatus(m_player.repeatAll()); }

MprisService::Refusal MprisService::setLoopStatus(const QString& status)
{
    const mpris::LoopRequest request = mpris::parseLoopStatus(status);
    switch (request.outcome) {
    case mpris::LoopRequest::Outcome::accepted:
        if (request.repeatAll != m_player.repeatAll())
            m_player.setRepeatAll(request.repeatAll);
        return Refusal::none;
    // A refused value still calls reannounce. The next report then resends the current LoopStatus,
    // which corrects a client that assumed its write took effect.
    case mpris::LoopRequest::Outcome::unsupported:
        reannounce(QStringLiteral("LoopStatus"));
        return Refusal::unsupported;
    case mpris::LoopRequest::Outcome::invalid:
        break;
    }
    reannounce(QStringLiteral("LoopStatus"));
    return Refusal::invalid;
}

bool MprisService::canGoNext() const
{
    // The callback passed to nextPosition always returns 0. Only whether a position comes back is
    // used, not which one.
    const int count = int(m_player.queue.size());
    return count > 0
        && nextPosition(m_player.queueIndex, count, m_player.shuffle(), m_player.repeatAll(), [](int) { return 0; });
}

bool MprisService::canGoPrevious() const { return !m_player.queue.isEmpty(); }

// True when there is a current track, or, without one, when the library holds anything to start.
bool MprisService::canPlay() const { return m_player.current() || !m_player.library().isEmpty(); }

bool MprisService::canPause() const { return m_player.current().has_value(); }

bool MprisService::canSeek() const { return m_player.audio != nullptr; }

QVariantMap MprisService::playerProperties() const
{
    // Rate, MinimumRate, MaximumRate and CanControl are constants. Because the first report
    // already holds them, they never appear in a change.
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Shuffle"), shuffle()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("MinimumRate"), 1.0},
        {QStringLiteral("MaximumRate"), 1.0},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
        {QStringLiteral("CanControl"), true},
    };
}

void MprisService::refresh() { scheduleUpdate(); }

void MprisService::reannounce(const QString& property)
{
    // Removing the key makes the value differ from the report in sendChanges even when it is
    // unchanged, so it is sent again.
    m_reported.remove(property);
    scheduleUpdate();
}

void MprisService::scheduleUpdate()
{
    // One report for a burst of changes: a track change alone moves five
    // fields of the Player.
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    // The zero-delay timer fires after control returns to the event loop, so every change in the
    // burst is in place before the comparison.
    QTimer::singleShot(0, this, &MprisService::sendChanges);
}

void MprisService::sendChanges()
{
    // Cleared first, so a change made during sending schedules a new round.
    m_updateQueued = false;
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key missing from the report gives an invalid QVariant, which differs from any real
        // value.
        if (m_reported.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_reported = now;
    if (changed.isEmpty())
        return;
    // Emitted even when the service is not published, for listeners in this process.
    Q_EMIT propertiesChanged(mpris::playerInterface, changed);
    if (!m_bus)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        mpris::objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The list of invalidated properties is empty, so every changed value is sent in full.
    signal << mpris::playerInterface << changed << QStringList();
    m_bus->send(signal);
}

// --- Position --------------------------------------------------------------------

void MprisService::resetPositionBaseline()
{
    m_lastElapsed = m_player.elapsed();
    m_sinceLastElapsed.start();
}

void MprisService::followPosition()
{
    // Example: a baseline of 10.0 s and 250 ms of play since then give 10.25 s expected; isJump
    // compares that with the new elapsed time. Time spent paused adds nothing.
    const double playedOn = m_player.playing() ? double(m_sinceLastElapsed.elapsed()) / 1000 : 0;
    const double expected = m_lastElapsed + playedOn;
    resetPositionBaseline();
    // The end of a track may move the status to "Stopped".
    scheduleUpdate();
    // While seekTo runs, m_seeking suppresses this report, because seekTo emits seeked itself.
    if (!m_seeking && mpris::isJump(expected, m_player.elapsed()))
        Q_EMIT seeked(mpris::microseconds(m_player.elapsed()));
}

void MprisService::seekTo(double seconds)
{
    // The flag is up only around the synchronous seek, so an elapsedChanged raised inside it does
    // not produce a second Seeked.
    m_seeking = true;
    m_player.seek(seconds);
    m_seeking = false;
    resetPositionBaseline();
    Q_EMIT seeked(mpris::microseconds(m_player.elapsed()));
}

// --- Methods ---------------------------------------------------------------------

void MprisService::play()
{
    // Play must not pause, and toggle flips the playing state, so it runs only when the Player is
    // neither playing nor loading.
    if (m_player.playing() || m_player.loading())
        return;
    m_player.toggle();
}

void MprisService::pause()
{
    // Acts only while playing, so Pause never resumes playback.
    if (m_player.playing())
        m_player.toggleCurrentTrack();
}

// The window's Play/Pause command: a track singled out in the window starts.
void MprisService::playPause() { m_player.toggle(); }

void MprisService::stop()
{
    // Without loaded audio there is nothing to rewind or stop.
    if (!m_player.audio)
        return;
    if (m_player.playing())
        m_player.toggleCurrentTrack();
    seekTo(0);
    // Set after the pause and the rewind. playbackStatus passes the flag to the status rules, and
    // a new track or the start of playing clears it.
    m_stopped = true;
    scheduleUpdate();
}

void MprisService::next() { m_player.next(); }

void MprisService::previous() { m_player.previous(); }

void MprisService::seek(qlonglong offsetMicroseconds)
{
    if (!m_player.audio)
        return;
    // The plan either moves within the track or, as the MPRIS rules for Seek say, goes to the next
    // track when the offset passes the end.
    const mpris::SeekPlan plan = mpris::planSeek(elapsedNow(), offsetMicroseconds, m_player.duration());
    if (plan.action == mpris::SeekPlan::Action::next)
        m_player.next();
    else
        seekTo(plan.position);
}

void MprisService::setPosition(const QDBusObjectPath& trackId, qlonglong positionMicroseconds)
{
    if (!m_player.audio)
        return;
    const auto& current = m_player.current();
    // The id is derived from the current track's URL. planSetPosition receives it with the
    // requested id and position, and returns a position only when the request applies.
    const auto currentId = current ? std::optional(mpris::trackId(current->url())) : std::nullopt;
    if (const auto position = mpris::planSetPosition(currentId, trackId, positionMicroseconds, m_player.duration()))
        seekTo(*position);
}

MprisService::Refusal MprisService::openUri(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    // The same checks as in ApplicationService::open: only a valid, absolute local file URL is
    // accepted, and anything else is unsupported.
    if (!url.isValid() || !url.isLocalFile() || !QDir::isAbsolutePath(url.toLocalFile()))
        return Refusal::unsupported;
    // Rebuilt from QFileInfo's absolute path so that it can be compared with the URLs of the
    // library's tracks.
    const QUrl file = QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absoluteFilePath());
    for (const Track& track : m_player.library()) {
        if (track.url() == file) {
            playInLibrary(track);
            return Refusal::none;
        }
    }
    // Remembers the file name and the library's size before the add, so that playWhenImported
    // looks only at tracks appended after it.
    m_open = OpenRequest{QFileInfo(file.toLocalFile()).fileName(), m_player.library().size()};
    m_player.add({file}, false, false);
    return Refusal::none;
}

void MprisService::playInLibrary(const Track& track)
{
    // In the visible list, as a double click would; alone when the search
    // hides it.
    const QList<Track> visible = m_player.tracks().toList();
    const bool shown = std::any_of(visible.cbegin(), visible.cend(),
                                   [&track](const Track& other) { return other.id() == track.id(); });
    m_player.play(track, shown ? visible : QList<Track>{track});
}

void MprisService::playWhenImported()
{
    if (!m_open)
        return;
    const QList<Track>& library = m_player.library();
    // Something was removed meanwhile: look at everything from the start.
    if (library.size() < m_open->librarySize)
        m_open->librarySize = 0;
    // Checks only the tracks appended since the mark. The import's copy may carry " (N)" in its
    // name when the name was already taken.
    for (qsizetype i = m_open->librarySize; i < library.size(); ++i) {
        const Track& track = library.at(i);
        if (!isCopyOf(QFileInfo(track.path()).fileName(), m_open->fileName))
            continue;
        m_open.reset();
        playInLibrary(track);
        return;
    }
    // Not found yet: the mark moves forward and the request waits for the next libraryChanged.
    // importingChanged drops the request when the run ends without the file.
    m_open->librarySize = library.size();
}

void MprisService::raise()
{
    // Hooks are optional; an empty hook makes the call do nothing.
    if (m_hooks.raise)
        m_hooks.raise();
}

void MprisService::quit()
{
    if (m_hooks.quit)
        m_hooks.quit();
}

void MprisService::refuse(Refusal refusal, const QString& message)
{
    // Nothing is answered for an accepted request or a direct C++ call. On the bus, unsupported
    // becomes NotSupported and any other refusal becomes InvalidArgs.
    if (refusal == Refusal::none || !calledFromDBus())
        return;
    sendErrorReply(refusal == Refusal::unsupported ? QStringLiteral("org.freedesktop.DBus.Error.NotSupported")
                                                   : QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                   message);
}

} // namespace lyrio
