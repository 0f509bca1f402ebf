/*
 * Paints square artwork tiles: a rounded gradient square showing either the fitted thumbnail or a
 * disc symbol, with a faint border. The Cover widget gets its thumbnail from a ThumbnailCache, its
 * own or the shared one, at the pixel size thumbnailPixels gives for its width, and it repaints
 * whenever that cache reports thumbnails ready.
 */
#include "ui/browsing/cover.h"

#include "ui/browsing/thumbnailcache.h"
#include "ui/controls/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lyrio {

namespace coverlook {

namespace {

const QColor gradientStart = QColor::fromRgbF(0.24f, 0.19f, 0.38f);
const QColor gradientEnd = QColor::fromRgbF(0.10f, 0.25f, 0.31f);
const QColor symbolColour = QColor::fromRgbF(1, 1, 1, 0.35f);
const QColor borderColour = QColor::fromRgbF(1, 1, 1, 0.08f);
constexpr double symbolScale = 0.41;

} // namespace

double cornerRadius(double size)
{
    return size < 60 ? 5 : 10;
}

int thumbnailPixels(double size)
{
    // A 48-point tile asks for a 120-pixel thumbnail, and a 105-point one for 262.
    return int(std::floor(size * 2.5));
}

void paint(QPainter& painter, const QRectF& rect, const QImage& thumbnail)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = cornerRadius(rect.width());
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    // Clipping to the rounded square keeps the gradient and the thumbnail out of the corners.
    painter.setClipPath(shape, Qt::IntersectClip);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, gradientStart);
    gradient.setColorAt(1, gradientEnd);
    painter.fillRect(rect, gradient);
    if (!thumbnail.isNull()) {
        // Scaled to fit inside the tile with its aspect ratio kept, so a non-square image leaves
        // bands of gradient showing on two sides.
        QSizeF fitted = QSizeF(thumbnail.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(rect.center());
        painter.drawImage(target, thumbnail);
    } else {
        const double symbol = rect.width() * symbolScale;
        icons::paint(painter, rect, QStringLiteral("opticaldisc"), QSizeF(symbol, symbol), symbolColour);
    }
    // The border is drawn unclipped and inset by half a pixel, so its 1-pixel line falls wholly
    // inside the rect.
    painter.setClipping(false);
    painter.setPen(QPen(borderColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

} // namespace coverlook

Cover::Cover(int size, QWidget* parent, ThumbnailCache* cache)
    : QWidget(parent)
    , m_cache(cache ? *cache : ThumbnailCache::shared())
{
    setFixedSize(size, size);
    // Any ready thumbnail in the cache repaints the whole widget, whichever image it belongs to.
    connect(&m_cache, &ThumbnailCache::ready, this, qOverload<>(&QWidget::update));
}

void Cover::setArt(ArtworkRef art)
{
    m_art = std::move(art);
    update();
}

QImage Cover::thumbnail() const
{
    return const_cast<ThumbnailCache&>(m_cache).thumbnail(m_art, coverlook::thumbnailPixels(width()));
}

void Cover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    coverlook::paint(painter, QRectF(rect()), thumbnail());
}

} // namespace lyrio
