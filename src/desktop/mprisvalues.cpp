/*
 * Pure conversions between the player's state and what the MPRIS bus carries: track ids, the
 * Metadata map, PlaybackStatus and LoopStatus strings, and plans for Seek and SetPosition
 * requests. Each result depends only on the arguments, except the MIME type list, which is built
 * once and shared.
 */
#include "desktop/mprisvalues.h"

#include <QCryptographicHash>

#include <cmath>

namespace lyrio::mpris {

namespace {

// A jump of less than this is taken for the drift of a position that is only
// sampled four times a second.
constexpr double jumpTolerance = 1.0;

} // namespace

const QStringList& supportedMimeTypes()
{
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe; the reference returned stays valid for the rest of the program.
    static const QStringList types{
        QStringLiteral("audio/mpeg"),
        QStringLiteral("audio/mp4"),
        QStringLiteral("audio/x-m4a"),
        QStringLiteral("audio/x-wav"),
        QStringLiteral("audio/wav"),
        QStringLiteral("audio/x-aiff"),
        QStringLiteral("audio/ogg"),
        QStringLiteral("audio/x-vorbis+ogg"),
    };
    return types;
}

QDBusObjectPath trackId(const QUrl& url)
{
    // 128 bits of a digest: paths allow only [A-Za-z0-9_] in their elements,
    // and a counter would not be stable across runs.
    const QByteArray digest
        = QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    // The first 16 bytes become 32 hex characters, all digits and lowercase letters, so the
    // element is a valid path element; the same URL string always gives the same path.
    return QDBusObjectPath(QStringLiteral("/org/lyrio/Lyrio/track/")
                           + QString::fromLatin1(digest.left(16).toHex()));
}

QDBusObjectPath noTrack() { return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")); }

// Negative input clamps to zero and the result rounds to the nearest microsecond: 1.5 s gives
// 1500000, and -2 s gives 0.
qlonglong microseconds(double seconds) { return std::llround(std::max(seconds, 0.0) * 1e6); }

QVariantMap metadata(const std::optional<TrackFacts>& track)
{
    // Without a track the map holds only the trackid key, with no length, names or URL.
    if (!track)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(noTrack())}};
    QVariantMap map{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track->url))},
        {QStringLiteral("mpris:length"), microseconds(track->duration)},
        {QStringLiteral("xesam:title"), track->title},
        {QStringLiteral("xesam:artist"), QStringList{track->artist}},
        {QStringLiteral("xesam:album"), track->album},
        {QStringLiteral("xesam:url"), track->url.toString(QUrl::FullyEncoded)},
    };
    // Without artwork the artUrl key is left out, not sent as an empty string.
    if (!track->artwork.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), track->artwork.toString(QUrl::FullyEncoded));
    return map;
}

QString playbackStatus(const StatusFacts& facts)
{
    // Checked first, so a stopped flag wins over playing or loading: stopped with loading set
    // still reports "Stopped".
    if (!facts.hasCurrent || facts.stopped)
        return QStringLiteral("Stopped");
    // A start still loading already counts as "Playing", before any audio is heard.
    if (facts.playing || facts.loading)
        return QStringLiteral("Playing");
    // A failed start, or a track played to its end that nothing follows.
    if (!facts.hasAudio || facts.atEnd)
        return QStringLiteral("Stopped");
    return QStringLiteral("Paused");
}

QString loopStatus(bool repeatAll) { return repeatAll ? QStringLiteral("Playlist") : QStringLiteral("None"); }

LoopRequest parseLoopStatus(const QString& status)
{
    // Matching is exact and case-sensitive, so "playlist" falls through to invalid.
    if (status == QLatin1String("Playlist"))
        return {LoopRequest::Outcome::accepted, true};
    if (status == QLatin1String("None"))
        return {LoopRequest::Outcome::accepted, false};
    // "Track" is a real mode, so it is refused as unsupported rather than invalid.
    if (status == QLatin1String("Track"))
        return {LoopRequest::Outcome::unsupported};
    return {LoopRequest::Outcome::invalid};
}

SeekPlan planSeek(double elapsed, qlonglong offsetMicroseconds, double duration)
{
    // At 10 s, an offset of -15000000 gives -5, which seeks to 0. At 170 s of 180, an offset of
    // 20000000 gives 190, which means next. A target of exactly 180 still seeks.
    const double target = elapsed + double(offsetMicroseconds) / 1e6;
    if (target > duration)
        return {SeekPlan::Action::next};
    return {SeekPlan::Action::seek, std::max(target, 0.0)};
}

std::optional<double> planSetPosition(const std::optional<QDBusObjectPath>& current, const QDBusObjectPath& requested,
                                      qlonglong positionMicroseconds, double duration)
{
    // Ids are compared as path strings. With no current track every request is stale.
    if (!current || current->path() != requested.path())
        return std::nullopt;
    const double position = double(positionMicroseconds) / 1e6;
    // Both ends are allowed: 0 and exactly the duration are accepted.
    if (position < 0 || position > duration)
        return std::nullopt;
    return position;
}

// The drift must exceed one second: expecting 30, an actual 31 is no jump, but 31.5 is.
bool isJump(double expected, double actual) { return std::abs(actual - expected) > jumpTolerance; }

} // namespace lyrio::mpris
