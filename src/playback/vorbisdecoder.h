#pragma once

#include "platform/cancellation.h"

#include <QUrl>

#include <functional>

namespace lyrio {

// Defined by the media layer: decodes an Ogg Vorbis file into a new
// temporary CAF file that the caller owns. Throws PlaybackError(invalidAudio)
// for undecodable input, the file error when the output cannot be written and
// CancellationError once the token is cancelled; no file survives a failure.
// Long-running; any thread.
[[nodiscard]] QUrl decodeVorbis(const QUrl& url, const CancellationToken& cancellation);

using VorbisDecoder = std::function<QUrl(const QUrl& url, const CancellationToken& cancellation)>;

} // namespace lyrio
