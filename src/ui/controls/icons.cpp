/*
 * Turns named SVG resources into tinted pixmaps and paints them centred in a rectangle. tinted
 * builds a key from every input and returns the cached pixmap on a hit; otherwise it rasterises
 * the SVG at the device pixel ratio, recolours it and caches the result.
 */
#include "ui/controls/icons.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace lyrio::icons {

QPixmap tinted(const QString& name, QSizeF size, const QColor& colour, qreal devicePixelRatio)
{
    // Each insert costs 1, so up to 256 pixmaps are kept and the least recently used are evicted
    // first.
    static QCache<QString, QPixmap> cache(256);
    const QString key = name % QLatin1Char('|') % QString::number(size.width()) % QLatin1Char('x')
        % QString::number(size.height()) % QLatin1Char('|') % QString::number(colour.rgba(), 16) % QLatin1Char('|')
        % QString::number(devicePixelRatio);
    if (const QPixmap* hit = cache.object(key))
        return *hit;

    QSvgRenderer renderer(QStringLiteral(":/icons/") % name % QStringLiteral(".svg"));
    // An unreadable or missing resource returns a null pixmap and caches nothing, so every call
    // for it loads the file again.
    if (!renderer.isValid())
        return {};
    QImage image((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(), size));
        // Keeps the symbol's coverage (antialiased edges included) and
        // replaces its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(), size), colour);
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    cache.insert(key, pixmap);
    return *pixmap;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, QSizeF size, const QColor& colour)
{
    const QPixmap pixmap = tinted(name, size, colour, painter.device()->devicePixelRatioF());
    // Centred using the logical size rather than the pixmap's pixel size, because the pixmap
    // carries its device pixel ratio and draws at `size` in logical units.
    const QPointF topLeft(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2);
    painter.drawPixmap(topLeft, pixmap);
}

} // namespace lyrio::icons
