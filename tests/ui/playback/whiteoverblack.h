#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace lyrio::test {

// White screened over black shows a shape's coverage itself: each pixel's
// grey level is the share of it the shape covers.
inline QImage blackImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

struct Coverage {
    // Every pixel a grey (red, green and blue alike).
    bool grey = true;
    // The covered area in pixels.
    double area = 0;
    // The largest difference from the reference's levels, of 255.
    int worst = 0;
};

inline Coverage coverageAgainst(const QImage& blended, const QImage& reference)
{
    Coverage coverage;
    for (int y = 0; y < blended.height(); ++y) {
        for (int x = 0; x < blended.width(); ++x) {
            const QRgb pixel = blended.pixel(x, y);
            coverage.grey = coverage.grey && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
            coverage.area += qRed(pixel) / 255.0;
            coverage.worst = std::max(coverage.worst, std::abs(qRed(pixel) - qRed(reference.pixel(x, y))));
        }
    }
    return coverage;
}

} // namespace lyrio::test
