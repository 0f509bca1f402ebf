#pragma once

class QIODevice;

namespace lyrio {

// Whether the start of an Ogg Vorbis stream is safe to hand to stb_vorbis.
// The decoder trusts the length fields of the comment header: a vendor or
// comment length larger than the packet makes it allocate and loop over up to
// gigabytes, or fail an allocation and then free uninitialised pointers. This reads the first
// two packets page by page, the way the decoder will, and answers true only
// when the comment packet is complete and every length in it fits.
// Reads from the device's current position; any thread.
[[nodiscard]] bool hasSoundVorbisHeaders(QIODevice& stream);

} // namespace lyrio
