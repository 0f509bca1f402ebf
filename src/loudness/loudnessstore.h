#pragma once

#include "loudness/loudnessmeasurement.h"
#include "media/loudnesstags.h"
#include "platform/fileidentity.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace lyrio {

// What Lyrio knows of one file's loudness, for the state of the file it
// was read from: a changed file is read and analysed again.
struct LoudnessEntry {
    FileIdentity identity;
    LoudnessTags tags;
    std::optional<LoudnessMeasurement> measurement; // absent until analysed
};

// Entries by track path.
using LoudnessEntries = QHash<QString, LoudnessEntry>;

// The loudness store: a cache file beside the track cache
// (~/.cache/Lyrio/Loudness.store), versioned and checksummed, written
// atomically. Losing it costs only the time to analyse again: a file of
// another version, damaged or cut short reads as empty. Any thread.
[[nodiscard]] QString loudnessStorePath();
[[nodiscard]] QByteArray encodeLoudnessStore(const LoudnessEntries& entries);
[[nodiscard]] std::optional<LoudnessEntries> decodeLoudnessStore(const QByteArray& bytes);
[[nodiscard]] LoudnessEntries readLoudnessStore(const QString& path);
// Empty on success, else the error's description.
[[nodiscard]] QString writeLoudnessStore(const QString& path, const LoudnessEntries& entries);

} // namespace lyrio
