#pragma once

#include "platform/cancellation.h"

#include <QUrl>

#include <memory>

struct stb_vorbis;

namespace lyrio {

// Closes the decoder, then releases the memory it worked in.
struct VorbisCloser {
    std::unique_ptr<char[]> arena;
    void operator()(stb_vorbis* decoder) const;
};
// An open stb_vorbis decoder; closed when the handle goes.
using VorbisHandle = std::unique_ptr<stb_vorbis, VorbisCloser>;

// Opens an Ogg Vorbis file with the decoder, having first checked that its
// headers are safe to hand over. The decoder works in a fixed arena of a few
// megabytes (real streams need a few hundred kilobytes), so a stream that
// declares huge codebooks fails at once instead of taking seconds and
// gigabytes. Null when the file cannot be opened as Ogg Vorbis. The handle belongs to the calling thread; any thread
// may call.
[[nodiscard]] VorbisHandle openVorbis(const QUrl& url);

// Decodes the whole stream into a new temporary file, the system temporary
// folder + "/Lyrio-" + UUID + ".caf": 16-bit little-endian interleaved PCM at
// the source's rate and channel count. The caller owns the file. Long-running:
// call it from a background task. Checks the token before the first block of
// 4096 frames and after each. Throws PlaybackError(invalidAudio) for a file
// that does not decode (or yields no frame), FileError when the output cannot
// be written, CancellationError when cancelled; no output survives a failure.
[[nodiscard]] QUrl decodeVorbis(const QUrl& url, const CancellationToken& cancellation);

} // namespace lyrio
