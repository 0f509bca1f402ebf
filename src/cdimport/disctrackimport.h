#pragma once

#include "model/cdencoding.h"
#include "model/cdtrackmetadata.h"
#include "model/track.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

// What importing one disc track gave: the managed copy, or the reason it
// failed (a full sentence for the Could-not-read message).
struct DiscTrackOutcome {
    std::optional<Track> track;
    QString error; // empty with a track
};

// Imports one track of an audio CD: encodes `source` into `encoding` in a
// fresh work folder (a random UUID inside the temporary folder, readable by
// the owner only), measures the encoded file, and copies it into the managed
// folder under `root` with the names sidecar (MediaStore::copy, duplicates
// allowed). The track carries the metadata's names, the measured duration
// and no artwork. The work folder is deleted on every path.
//
// Blocking: runs on a background thread; never throws.
[[nodiscard]] DiscTrackOutcome importDiscTrack(const QUrl& source, const CDTrackMetadata& metadata,
                                               CDEncoding encoding, const QUrl& root);

} // namespace lyrio
