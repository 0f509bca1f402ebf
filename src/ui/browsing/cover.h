#pragma once

#include "model/artwork.h"

#include <QImage>
#include <QWidget>

class QPainter;

namespace lyrio {

class ThumbnailCache;

// The look of a square artwork tile of `size` points.
namespace coverlook {
// Corner radius: 5 below 60 points, else 10.
[[nodiscard]] double cornerRadius(double size);
// The thumbnail's longest side in pixels: 2.5 × the size, fractions dropped.
[[nodiscard]] int thumbnailPixels(double size);
// Paints the tile into `rect`: the gradient, the thumbnail fitted and
// centred when there is one, else the disc symbol; clipped to the rounded
// square, with its faint inner border.
void paint(QPainter& painter, const QRectF& rect, const QImage& thumbnail);
} // namespace coverlook

// A square artwork tile: the gradient placeholder until the thumbnail of
// `art` has been made in the background. A changed image drops the
// thumbnail of the old one at once. Hidden from accessibility.
class Cover : public QWidget {
    Q_OBJECT

public:
    explicit Cover(int size, QWidget* parent = nullptr, ThumbnailCache* cache = nullptr);

    void setArt(ArtworkRef art);
    [[nodiscard]] const ArtworkRef& art() const { return m_art; }
    // The thumbnail shown; null while the placeholder shows.
    [[nodiscard]] QImage thumbnail() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThumbnailCache& m_cache;
    ArtworkRef m_art;
};

} // namespace lyrio
