#pragma once

#include "import/importchunk.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace lyrio {

// What one import job has done so far. A failure line reads the file's name,
// ": " and the reason.
struct JobReport {
    int added = 0;
    QStringList failures;     // files that could not be read
    QStringList copyFailures; // tracks kept at their source location
};

// Sorts the entries of one chunk (in the order of `files`) into the tracks
// that go into the library and the report's failure lines. `ids` holds the
// file URLs already in the library; a track whose URL is there, or earlier
// in the chunk, is dropped silently, and every new track's URL is added.
[[nodiscard]] QList<Track> newTracksOfChunk(
    const QList<QUrl>& files, const QList<ChunkEntry>& entries, QSet<QUrl>& ids, JobReport& report);

// The one message that ends a job that is not a restore, if it has one.
// discoveredAny: whether the folder scan found any supported file.
[[nodiscard]] std::optional<QString> jobMessage(bool discoveredAny, const JobReport& report);

// The number of saved paths that are not the path of a track in the library.
[[nodiscard]] int countUnavailable(const QSet<QString>& savedPaths, const QList<Track>& library);

} // namespace lyrio
