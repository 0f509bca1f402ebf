#pragma once

#include "media/tagfacts.h"

#include <QString>

#include <optional>

namespace lyrio {

// The tags of an MP3, M4A, WAV or AIFF file through TagLib: the format's
// standard title, artist and album fields, its first attached picture and
// the duration of its audio properties. Nothing when TagLib does not take
// the file or finds no audio in it (no length or no sample rate), or when
// an MP3's frames are not playable audio. The
// extension, in lower case, picks the format. Any thread.
[[nodiscard]] std::optional<TagFacts> readTagLibFacts(const QString& path, const QString& extension);

// The duration and comments of an Ogg Vorbis file through stb_vorbis;
// nothing when the decoder cannot open it. Any thread.
[[nodiscard]] std::optional<TagFacts> readVorbisFacts(const QString& path);

} // namespace lyrio
