#pragma once

#include "media/vorbis.h"

#include <functional>

namespace lyrio {

// How the engine decodes Ogg Vorbis tracks: decodeVorbis, or a stand-in in
// tests. Called on a pool thread.
using VorbisDecoder = std::function<QUrl(const QUrl& url, const CancellationToken& cancellation)>;

} // namespace lyrio
