#pragma once

#include <QByteArray>
#include <QSize>

namespace lyrio::test {

// Encoded bytes of a dark picture with a yellow top-left quarter, so
// scaling and orientation can be seen.
[[nodiscard]] QByteArray encodedImage(QSize size, const char* format, int quality = 90);
// A JPEG with an EXIF orientation tag (1–8) inserted after its start marker.
[[nodiscard]] QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);
// A PNG whose header declares the size but which holds almost no pixel data.
[[nodiscard]] QByteArray pngDeclaring(QSize size);
// Whether the pixel is mostly yellow.
[[nodiscard]] bool isYellowAt(const QByteArray& encoded, int x, int y);

} // namespace lyrio::test
