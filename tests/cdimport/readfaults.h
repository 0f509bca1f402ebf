#pragma once

#include "cdimport/cdtoc.h"
#include "cdimport/discsource.h"

#include <QRandomGenerator>

#include <cstring>
#include <vector>

namespace lyrio::test {

// Read faults of real drives, injected on a source's read path.
enum class ReadFault {
    jitter, // each read lands a few samples early or late
    varyingFlip, // a bit flips now and then, never twice alike
    stickyFlip, // a bit flips on every read of one pass, elsewhere in the next
    hardError, // one sector never reads
};

// Installs `fault` on `source`. `sector` is where the flips and the hard
// error strike (disc sector). The faults are seeded: a run repeats.
inline void injectReadFault(DiscSource& source, ReadFault fault, int sector)
{
    auto random = std::make_shared<QRandomGenerator>(20261217);
    source.setReadHook([&source, fault, sector, random](void* buffer, int begin, long sectors) -> long {
        const bool covers = begin <= sector && sector < begin + sectors;
        auto* bytes = static_cast<char*>(buffer);
        if (!bytes) // a seek past the drive's cache
            return fault == ReadFault::hardError && covers ? -1 : source.rawRead(buffer, begin, sectors);
        switch (fault) {
        case ReadFault::jitter: {
            // Now and then a read lands a few samples off.
            const int shift = random->bounded(4) == 0 ? int(random->bounded(-4, 5)) : 0;
            if (begin < 1 || shift == 0)
                return source.rawRead(buffer, begin, sectors);
            std::vector<char> wide(size_t(sectors + 2) * bytesPerSector);
            const long got = source.rawRead(wide.data(), begin - 1, sectors + 2);
            if (got < sectors + 2)
                return source.rawRead(buffer, begin, sectors);
            std::memcpy(bytes, wide.data() + bytesPerSector + shift * 4, size_t(sectors) * bytesPerSector);
            return sectors;
        }
        case ReadFault::varyingFlip: {
            const long got = source.rawRead(buffer, begin, sectors);
            if (got > 0 && random->bounded(3) == 0) {
                const auto at = random->bounded(quint32(got * bytesPerSector));
                bytes[at] = char(bytes[at] ^ (1 << random->bounded(8)));
            }
            return got;
        }
        case ReadFault::stickyFlip: {
            const long got = source.rawRead(buffer, begin, sectors);
            if (got > 0 && covers)
                bytes[(sector - begin) * bytesPerSector + 400 + 4 * source.readsBegun()] ^= 0x10;
            return got;
        }
        case ReadFault::hardError:
            if (covers)
                return -1;
            return source.rawRead(buffer, begin, sectors);
        }
        return -1;
    });
}

} // namespace lyrio::test
