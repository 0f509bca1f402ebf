// MPEG audio frames as they follow a file's tag: any bytes, looked at as a
// run of frames, searched for the first one, read for a VBR header, and
// looked at as the end of a file with tags.
#include "media/mpegframes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)lyrio::mpegFramesArePlayable(bytes);
    const qsizetype first = lyrio::firstMpegFrame(bytes);
    if (first >= qsizetype(size))
        __builtin_trap();
    if (first >= 0) {
        (void)lyrio::mpegFramesArePlayable(bytes.sliced(first));
        const auto header = lyrio::parseMpegFrameHeader(bytes.sliced(first));
        if (!header || header->samplesPerFrame() <= 0 || header->meanLength() <= 0)
            __builtin_trap();
        (void)lyrio::parseMpegStreamInfo(
            *header, bytes.sliced(first, std::min(bytes.size() - first, qsizetype(header->length))));
    }
    if (lyrio::trailingTagSize(bytes) < 0)
        __builtin_trap();
    (void)lyrio::startsWithTag(bytes);
    return 0;
}
