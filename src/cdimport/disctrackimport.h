#pragma once

#include "import/importchunk.h"
#include "media/tagwriter.h"
#include "model/cdencoding.h"
#include "model/cdtrackmetadata.h"

#include <QUrl>

namespace lyrio {

// Imports one track of an audio CD: encodes `source` into `encoding` in a
// fresh work folder (a random UUID inside the temporary folder, readable by
// the owner only), measures the encoded file, and copies it into the managed
// folder under `root` with the names sidecar (MediaStore::copy, duplicates
// allowed). The track carries the metadata's names, the measured duration
// and no artwork. The encoded file carries `tags` in its own tags (see
// discTrackTags). On failure the entry has no track and the reason (a full
// sentence) in copyError. The work folder is deleted on every path.
//
// Blocking: runs on a background thread; never throws.
[[nodiscard]] ChunkEntry importDiscTrack(const QUrl& source, const CDTrackMetadata& metadata, CDEncoding encoding,
                                         const QUrl& root, const TrackTags& tags);

// What a track's names alone say: its title, artist (also the album's
// artist), album, number and disc.
[[nodiscard]] TrackTags discTrackTags(const CDTrackMetadata& metadata);

} // namespace lyrio
