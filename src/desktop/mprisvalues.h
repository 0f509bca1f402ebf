#pragma once

#include <QDBusObjectPath>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// The decisions of the media-player interface (MPRIS 2), as pure functions of
// values: what the bus sees of the Player, and what its requests mean.
namespace lyrio::mpris {

inline const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.lyrio");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The audio types Lyrio reads, as the desktop's MIME database names them
// (with the aliases file managers still hand out).
[[nodiscard]] const QStringList& supportedMimeTypes();

// A track's object path: unique per track URL, stable across runs, and outside
// /org/mpris as the interface demands.
[[nodiscard]] QDBusObjectPath trackId(const QUrl& url);
// The path the interface reserves for "no track".
[[nodiscard]] QDBusObjectPath noTrack();

// What the metadata of the current track is made of: the names as the window
// shows them, the length in seconds, and the file of the artwork shown (empty
// without artwork).
struct TrackFacts {
    QUrl url;
    QString title;
    QString artist;
    QString album;
    double duration = 0;
    QUrl artwork;
};
// The Metadata map (a{sv}) with the types clients expect: trackid as an
// object path, length in microseconds as x, artist as a list of strings.
// Without a track only the "no track" id.
[[nodiscard]] QVariantMap metadata(const std::optional<TrackFacts>& track);

[[nodiscard]] qlonglong microseconds(double seconds);

// What the engine is doing, as PlaybackStatus: "Playing", "Paused" or
// "Stopped".
struct StatusFacts {
    bool hasCurrent = false;
    bool playing = false;
    // A start in progress: it will play unless it fails.
    bool loading = false;
    // A platform player exists for the current track.
    bool hasAudio = false;
    // The position has reached the end of the track.
    bool atEnd = false;
    // Stop was asked and nothing has played since.
    bool stopped = false;
};
[[nodiscard]] QString playbackStatus(const StatusFacts& facts);

// Repeat-all is the only loop mode: "Playlist" while it is on.
[[nodiscard]] QString loopStatus(bool repeatAll);
// A LoopStatus written by a client: the repeat-all it means, or why not.
struct LoopRequest {
    enum class Outcome { accepted, unsupported, invalid };
    Outcome outcome;
    bool repeatAll = false;
};
[[nodiscard]] LoopRequest parseLoopStatus(const QString& status);

// Seek(offset): where to go. The interface asks that a position before the
// start goes to the start and one past the end acts as Next.
struct SeekPlan {
    enum class Action { seek, next };
    Action action;
    double position = 0; // seconds, for seek
};
[[nodiscard]] SeekPlan planSeek(double elapsed, qlonglong offsetMicroseconds, double duration);
// SetPosition(track, position): the position in seconds, or nothing when the
// track is not the current one (a stale request) or the position lies
// outside the track.
[[nodiscard]] std::optional<double> planSetPosition(const std::optional<QDBusObjectPath>& current,
                                                    const QDBusObjectPath& requested, qlonglong positionMicroseconds,
                                                    double duration);

// Whether the position moved by itself (a seek from elsewhere) rather than by
// playing on: `expected` is where it would be from playing alone.
[[nodiscard]] bool isJump(double expected, double actual);

} // namespace lyrio::mpris
