#pragma once

#include "model/track.h"
#include "platform/fileidentity.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace lyrio {

// The state of what a read of an audio file depends on: the file itself and
// its folder. The folder's times change whenever a file in it appears,
// disappears or is renamed, so a names or cover sidecar or a cover image
// that came or went since shows as a changed folder.
struct TrackStamp {
    FileIdentity file;
    FileIdentity folder;

    friend bool operator==(const TrackStamp&, const TrackStamp&) = default;
};

// Two stats: the file, then its folder. None when either is missing or the
// file is not a regular file. Taken before a read, so that a change during
// the read shows at the next comparison. Any thread.
[[nodiscard]] std::optional<TrackStamp> trackStamp(const QString& path);

// A track as a restoring read gave it, with the stamp taken before that read.
struct CachedTrack {
    Track track;
    TrackStamp stamp;
};

// A change the application made to a folder itself: a copy, with its
// sidecars, written into it. The copy changes no other file's read, so a
// track whose read was stamped with the folder as it was before (`from`)
// reads the same with the folder as it is after (`to`).
struct FolderStep {
    QString folder;
    FileIdentity from;
    FileIdentity to;
};

// The folder of a path ("/" for a file at the root).
[[nodiscard]] QString folderOf(const QString& path);

// What a restoring read depends on besides the files: the home folder and
// the managed root decide album names inferred from folders.
struct TrackCacheScope {
    QString home;
    QString managedRoot;

    friend bool operator==(const TrackCacheScope&, const TrackCacheScope&) = default;
};

// The cached tracks in plain text order of their paths: the order in which
// a restore lists the saved paths.
using TrackCacheContents = QList<CachedTrack>;

// The cache file's bytes: a header with a format version, the length and
// checksum of the rest, then shared tables of texts and artwork digests and
// one fixed-size record per track. Tracks whose artwork has no cache file
// are left out (they are read again at the next start).
[[nodiscard]] QByteArray encodeTrackCache(const QList<CachedTrack>& tracks, const TrackCacheScope& scope);

// All or nothing: bytes of another version or scope, truncated or changed in
// any way give no tracks. Tracks whose artwork cache file is gone are left
// out. A track whose path is among `pathTexts` holds that text rather than
// a copy of its own: the saved library's paths are then kept once, however
// many tracks and listings hold them. The decode waits for them only once
// the file has been checked, so that they can be worked out meanwhile; none
// are shared when the future is cancelled. Any thread.
[[nodiscard]] TrackCacheContents decodeTrackCache(const QByteArray& bytes, const TrackCacheScope& scope,
                                                  const QFuture<QSet<QString>>& pathTexts = {});

// The cache file read and decoded; empty when it is missing or unusable.
[[nodiscard]] TrackCacheContents readTrackCache(const QString& file, const TrackCacheScope& scope,
                                                const QFuture<QSet<QString>>& pathTexts = {});

// The application's cache of the library's tracks, under the user's cache
// folder.
[[nodiscard]] QString defaultTrackCacheFile();

} // namespace lyrio
