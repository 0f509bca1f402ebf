/*
 * Turns arbitrary image data into PNG artwork no larger than maxArtworkSide on its longer side.
 * normaliseImageFile and normaliseImageBytes wrap their input in a device for normaliseImage. That
 * function installs the process-wide decoder allocation limit once and refuses oversized headers
 * before decoding. It asks the reader to decode at the target size, scales any remainder smoothly
 * and encodes PNG into memory. Problems come back as ImageProblem values, and throwImageProblem
 * maps them to OnlineError for callers that throw.
 */
#include "online/imagenormaliser.h"

#include "online/onlineerror.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <mutex>

namespace lyrio {

namespace {

// Covers the decoded form of the largest accepted source (4 bytes a pixel);
// it also bounds formats that cannot tell their size before decoding.
constexpr int allocationLimitMb = 256;

void limitDecoderAllocations()
{
    static std::once_flag once;
    // call_once sets the global limit a single time even when several threads normalise images at
    // once.
    std::call_once(once, [] { QImageReader::setAllocationLimit(allocationLimitMb); });
}

bool tooLarge(QSize size)
{
    // Widened to 64 bits before multiplying, so 100000 × 100000 cannot overflow int before the
    // comparison.
    return qint64(size.width()) * size.height() > maxSourcePixels;
}

} // namespace

QSize artworkSize(QSize size)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxArtworkSide)
        return size;
    // Example: 3000 × 2000 gives scale 0.4 and so 1200 × 800; a 5000 × 3 strip gives scale 0.24,
    // and 0.72 rounds to 1, so 1200 × 1.
    const double scale = double(maxArtworkSide) / longer;
    const auto fit = [scale](int side) { return std::max(1, int(std::lround(side * scale))); };
    return QSize(fit(size.width()), fit(size.height()));
}

std::variant<QByteArray, ImageProblem> normaliseImage(QIODevice& device)
{
    limitDecoderAllocations();
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return ImageProblem::notAnImage;
    // Some formats only know their size after decoding; the allocation
    // limit bounds those.
    const QSize sourceSize = reader.size();
    if (sourceSize.isValid()) {
        if (tooLarge(sourceSize))
            return ImageProblem::corrupt;
        const QSize target = artworkSize(sourceSize);
        if (target != sourceSize)
            reader.setScaledSize(target); // the JPEG decoder then decodes at a fraction of full size
    }
    QImage image = reader.read();
    // Rechecked after decoding, because formats whose header gave no size reach here unchecked.
    if (image.isNull() || tooLarge(image.size()))
        return ImageProblem::corrupt;
    const QSize target = artworkSize(image.size());
    // Covers readers that ignored setScaledSize or gave no size up front; when the reader already
    // scaled, the sizes match and nothing is done.
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return ImageProblem::encodeFailed;
    return png;
}

std::variant<QByteArray, ImageProblem> normaliseImageFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is reported as notAnImage, the same as unrecognised data.
    if (!file.open(QIODevice::ReadOnly))
        return ImageProblem::notAnImage;
    return normaliseImage(file);
}

std::variant<QByteArray, ImageProblem> normaliseImageBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return normaliseImage(buffer);
}

void throwImageProblem(ImageProblem problem)
{
    if (problem == ImageProblem::encodeFailed)
        throw OnlineError(OnlineError::fileWriteUnknown);
    throw OnlineError(OnlineError::fileReadCorruptFile);
}

} // namespace lyrio
