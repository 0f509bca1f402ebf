#pragma once

#include "import/trackcache.h"
#include "model/track.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

// What became of one file of a chunk.
struct ChunkEntry {
    // The track read (and, when copying, relocated to its managed copy);
    // none when the file could not be read as audio.
    std::optional<Track> track;
    // Why the copy into the managed folder failed; the track then still
    // points to its source file.
    std::optional<QString> copyError;
    // What the track cache keeps for the track: the track as a restore reads
    // its file (for a copy, the copy), with the stamp taken before that
    // read; none when unknown.
    std::optional<CachedTrack> cached = std::nullopt;
    // The change a copy made to its folder, when the folder was there.
    std::optional<FolderStep> step = std::nullopt;
};

// One file of a chunk read. With `copy`, as an import reads it (albums
// inferred from folders, `formats` what it may be), before its copy;
// without, as a restore reads it (any format the library may hold), with
// what the track cache keeps. Never throws but for exhaustion. Any
// thread.
[[nodiscard]] ChunkEntry readChunkFile(const QUrl& url, bool copy, const QUrl& root, FormatSet formats);

// The entry's track copied into the managed folder `root` (MediaStore::copy)
// and relocated to its copy, unless its bytes lie there already under a
// name the copy would take: that file is then the track. Notes what the
// track cache keeps for the copy and how the copy changed its folder. An
// entry without a track stays as it is. Any thread.
void copyChunkFile(ChunkEntry& entry, const QUrl& root);

} // namespace lyrio
