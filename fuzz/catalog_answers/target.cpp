// Decodes arbitrary bytes as a catalogue search answer and as a release
// lookup answer. Hostile answers must fail with a decoding error, never crash.
#include "online/catalogrecords.h"
#include "online/onlineerror.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QList<lyrio::CatalogRelease> releases = lyrio::decodeSearchResults(bytes);
        for (const lyrio::CatalogRelease& release : releases) {
            if (release.id.isNull() || release.title.isNull())
                __builtin_trap();
        }
    } catch (const lyrio::OnlineError& error) {
        if (error.kind() != lyrio::OnlineError::decoding)
            __builtin_trap();
    }
    try {
        (void)lyrio::decodeRelease(bytes);
    } catch (const lyrio::OnlineError& error) {
        if (error.kind() != lyrio::OnlineError::decoding)
            __builtin_trap();
    }
    return 0;
}
