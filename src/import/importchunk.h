#pragma once

#include "import/trackcache.h"
#include "model/track.h"

#include <QCoro/QCoroTask>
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

// Reads the files' tags on the utility pool with at most four reads in
// flight, then, when `copy` is set, copies each readable file into the
// managed folder `root`, one after another, on the thread of the last read;
// a file whose bytes are in its managed folder already is not copied, its
// track is relocated to that file. The entries tell what the track cache
// keeps for each track and how each copy changed its folder.
// `copy` is also the readers' inferAlbum; `formats` what copied files may
// be. The entries follow the order of `urls`, whatever order the reads
// finish in. Never fails as a whole. Awaited on the main thread; touches no
// shared state.
[[nodiscard]] QCoro::Task<QList<ChunkEntry>> readImportChunk(QList<QUrl> urls, bool copy, QUrl root,
                                                             FormatSet formats);

} // namespace lyrio
