#pragma once

#include <optional>

namespace TagLib::MPEG {
class File;
}

namespace lyrio {

// The seconds of audio that an MPEG audio file TagLib has opened holds, as
// a decoder finds them; nothing when it holds no frame a decoder takes.
//
// TagLib takes any run of frame headers for audio, so the first frames must
// also carry side information a decoder takes; and it believes a VBR header
// or the file's size, so the duration is that of the frames present: those
// a VBR header declares when the file holds its declared size; else, for a
// constant bit rate, those up to the last frame before any trailing tags;
// else those found by following the frames one by one (a file cut short,
// which plays up to the cut). The encoder's delay and padding that a LAME
// header states are not counted, as decoders trim them. Reads a few blocks
// at the start and the end, and the whole file only when it is cut short or
// of a variable bit rate without a header. Any thread.
[[nodiscard]] std::optional<double> playableMpegSeconds(TagLib::MPEG::File& file);

} // namespace lyrio
