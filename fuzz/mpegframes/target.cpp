// MPEG audio frames as they follow a file's tag: any bytes, looked at as a
// run of frames and searched for the first one.
#include "media/mpegframes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)lyrio::mpegFramesArePlayable(bytes);
    const qsizetype first = lyrio::firstMpegFrame(bytes);
    if (first >= qsizetype(size))
        __builtin_trap();
    if (first >= 0)
        (void)lyrio::mpegFramesArePlayable(bytes.sliced(first));
    return 0;
}
