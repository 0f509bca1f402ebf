#pragma once

namespace TagLib::MP4 {
class File;
}

namespace lyrio {

// Whether the sound track of an MP4 file TagLib has opened has sample
// tables a demuxer takes and whose samples all lie inside the file. TagLib
// reads the duration from the track header alone, so a file whose tables
// are corrupt, or whose media data was cut off behind complete headers,
// would otherwise pass for audio. A fragmented file, whose samples are
// described by its fragments, passes. Reads the tables, never the media
// data. Any thread.
[[nodiscard]] bool mp4SamplesArePresent(TagLib::MP4::File& file);

} // namespace lyrio
