#pragma once

#include "media/tagfacts.h"

#include <QString>

#include <optional>

namespace lyrio {

// The duration of a file's audio stream as the player's own decoder (FFmpeg)
// finds it, with the title, artist and album of the container's metadata:
// nothing unless the file opens as one of the supported containers, holds
// an audio stream and its first packet decodes. Reads the headers and one
// packet. For files whose container TagLib reads but whose codec or variant
// it does not measure; it costs more than TagLib. Any thread.
[[nodiscard]] std::optional<TagFacts> probeAudio(const QString& path);

} // namespace lyrio
