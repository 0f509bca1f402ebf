#pragma once

#include <taglib/mpegfile.h>

namespace lyrio {

// Whether an MPEG audio file TagLib has opened holds audio a media framework
// would play. TagLib takes any run of frame headers for audio, so the first
// frames must also carry side information a decoder takes; and when a VBR
// header states the stream's size, the file must hold nine tenths of it,
// less half a second, so a file cut short is refused. Reads a few frames,
// never the whole file. Any thread.
[[nodiscard]] bool mpegAudioIsPlayable(TagLib::MPEG::File& file);

} // namespace lyrio
