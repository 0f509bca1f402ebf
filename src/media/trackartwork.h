#pragma once

#include "model/artwork.h"

namespace lyrio {

// The one place where tag reading turns image bytes into the Artwork a track
// holds. Null for empty bytes. Any thread.
[[nodiscard]] ArtworkRef trackArtwork(const QByteArray& bytes);

} // namespace lyrio
