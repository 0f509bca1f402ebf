#pragma once

#include "model/artwork.h"

#include <QString>

namespace lyrio {

// The one place where tag reading turns image bytes into the Artwork a track
// holds. Identical images are one object for the whole process: while any
// track holds an image, every further read of the same bytes (compared by
// SHA-256) answers with that same object. Its bytes do not stay in memory:
// they live in a content-addressed cache file, artworkCacheFolder() + "/" +
// 64 lower-case hex digits, written once (atomically) and read back whenever
// bytes() is asked for. When the cache file cannot be written, the image
// keeps its bytes in memory instead. Null for empty bytes. Any thread.
[[nodiscard]] ArtworkRef trackArtwork(const QByteArray& bytes);

// The image of that digest and size whose cache file an earlier read wrote,
// without reading it: the live image when one is held, else one backed by
// the cache file. Null when the cache file is gone or has another size. Any
// thread.
[[nodiscard]] ArtworkRef cachedTrackArtwork(const QByteArray& sha256, qint64 size);

// The user's cache folder + "/Artwork". Files there can be deleted at any
// time while Lyrio is not running; they are written again on the next read.
[[nodiscard]] QString artworkCacheFolder();

} // namespace lyrio
