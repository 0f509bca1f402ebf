#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <variant>

class QIODevice;

namespace lyrio {

// Why an image could not be normalised.
enum class ImageProblem {
    notAnImage,   // no image format recognised the data, or its header is unreadable
    corrupt,      // recognised, but too large to decode safely or failing to decode
    encodeFailed, // the PNG encoder failed
};

// Longest side of stored artwork, in pixels.
inline constexpr int maxArtworkSide = 1200;
// Largest source image accepted, in pixels (8000 × 8000); larger ones are
// refused before decoding so a tiny file cannot claim gigabytes of memory.
inline constexpr qint64 maxSourcePixels = 64'000'000;

// The size an image of `size` is stored at: the longer side at most
// maxArtworkSide, the aspect kept, never enlarged.
[[nodiscard]] QSize artworkSize(QSize size);

// Normalise the first image of the data: orientation applied, scaled down
// to artworkSize(), encoded as PNG. Any thread; never throws.
[[nodiscard]] std::variant<QByteArray, ImageProblem> normaliseImage(QIODevice& device);
[[nodiscard]] std::variant<QByteArray, ImageProblem> normaliseImageFile(const QString& path);
[[nodiscard]] std::variant<QByteArray, ImageProblem> normaliseImageBytes(const QByteArray& bytes);

// The error a problem is reported as: fileReadCorruptFile for an image that
// cannot be read, fileWriteUnknown when encoding fails.
[[noreturn]] void throwImageProblem(ImageProblem problem);

} // namespace lyrio
