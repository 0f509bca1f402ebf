/*
 * Builds small encoded images for online tests: a two-colour picture written by Qt's image
 * writers, a JPEG with an EXIF orientation segment spliced in, and a hand-assembled PNG whose
 * header promises a size its data doesn't hold. isYellowAt decodes the bytes again to check where
 * the yellow corner ended up.
 */
#include "testimages.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <array>

namespace lyrio::test {

namespace {

quint32 crc32(const QByteArray& bytes)
{
    // Built once, on the first call: the 256-entry table for the reflected CRC that PNG chunk
    // checksums use, with the all-ones start and final inversion below.
    static const auto table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    // The length counts only the data, while the checksum covers both type and data, as a PNG
    // chunk requires.
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

} // namespace

QByteArray encodedImage(QSize size, const char* format, int quality)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Only rows in the top half and columns in the left half turn yellow: for 100×60, that is rows
    // 0–29 and columns 0–49.
    for (int y = 0; y < size.height() / 2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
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

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    // TIFF header (big-endian), one IFD entry: Orientation (0x0112), SHORT, 1.
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
    tiff += char(0) + QByteArray(1, char(orientation)) + QByteArray(2, 0);
    tiff += QByteArray(4, 0);
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The JPEG segment length counts its own two bytes. The payload is 6 + 26 = 32 bytes, so 34 is
    // written, high byte first.
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray pngDeclaring(QSize size)
{
    QByteArray header = bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height()));
    header += QByteArray("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x63\x60\x00\x00", 6)) + pngChunk("IEND", {});
}

bool isYellowAt(const QByteArray& encoded, int x, int y)
{
    const QColor colour = QImage::fromData(encoded).pixelColor(x, y);
    return colour.red() > 200 && colour.green() > 200 && colour.blue() < 80;
}

} // namespace lyrio::test
