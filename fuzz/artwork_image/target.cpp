// Normalises arbitrary bytes as a downloaded cover. Hostile images (huge
// declared sizes, truncated data) must be refused or normalised within the
// size limit, never crash or exhaust memory.
#include "online/imagenormaliser.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto result = lyrio::normaliseImageBytes(bytes);
    if (const auto* png = std::get_if<QByteArray>(&result)) {
        const QSize stored = QImage::fromData(*png, "png").size();
        if (!stored.isValid() || stored.width() > lyrio::maxArtworkSide || stored.height() > lyrio::maxArtworkSide)
            __builtin_trap();
    }
    return 0;
}
