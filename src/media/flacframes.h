#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace TagLib {
class File;
}

namespace lyrio {

// What a FLAC stream's STREAMINFO block states.
struct FlacStreamInfo {
    int maxBlockSize = 0; // samples per channel
    quint32 maxFrameSize = 0; // bytes; 0: not stated
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    quint64 totalSamples = 0; // per channel; 0: not stated
};

// The 34 bytes of a STREAMINFO block; nothing when they are fewer or state
// no sample rate or no block size.
[[nodiscard]] std::optional<FlacStreamInfo> parseStreamInfo(const QByteArray& block);

// Where a frame lies in its stream.
struct FlacFrame {
    quint64 firstSample = 0;
    int blockSize = 0; // samples per channel
};

// The frame whose header starts at `data` (at most `size` bytes are read),
// when it is a frame of the stream `info` describes: the sync code, codes
// that are not reserved, the sample rate, channel count and sample size of
// the stream (or the codes that defer to it), and the header's CRC-8.
[[nodiscard]] std::optional<FlacFrame> parseFrameHeader(const char* data, qsizetype size, const FlacStreamInfo& info);

// The seconds of audio a native FLAC file that TagLib has opened holds:
// nothing when its stream information is unreadable or no frame follows its
// metadata. Like MP3 files cut short, a file cut short counts the frames up
// to the last one whose header is present; an intact file, its
// STREAMINFO's length. Reads the metadata block headers and the last frames
// (twice the largest frame size stated, 64 KiB when none is). Any thread.
[[nodiscard]] std::optional<double> playableFlacSeconds(TagLib::File& file);

} // namespace lyrio
