// The names sidecar (".lyrio-tags"): whatever decodes must survive a round
// trip through its own JSON form.
#include "model/cdtrackmetadata.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto names = lyrio::CDTrackMetadata::fromJson(input);
    if (names && lyrio::CDTrackMetadata::fromJson(names->toJson()) != names)
        __builtin_trap();
    return 0;
}
