/*
 * Builds test pictures of any size and format in memory, dark cyan with a yellow top-left quarter,
 * at the given writer quality.
 */
#include "onlinetestsupport.h"

#include <QBuffer>
#include <QImageWriter>

namespace lyrio::test {

QByteArray encodedImage(QSize size, const char* format, int quality)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // A yellow top-left quarter, so orientation and scaling show.
    for (int y = 0; y < size.height() / 2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Odd sides round down, so a 5x5 picture has a 2x2 yellow block.
        std::fill(line, line + size.width() / 2, qRgb(255, 255, 0));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

} // namespace lyrio::test
