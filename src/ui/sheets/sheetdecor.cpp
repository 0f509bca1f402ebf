/*
 * Paints two sheet decorations. One is a symbol tinted with the disc accent, optionally on a
 * translucent rounded plate in that same accent. The other is a faint rounded box filled with the
 * window text colour at low alpha. Both read the palette at paint time, so a switch between light
 * and dark shows on the next repaint.
 */
#include "ui/sheets/sheetdecor.h"

#include "ui/controls/icons.h"
#include "ui/controls/palette.h"

#include <QPainter>

namespace lyrio {

namespace {

constexpr qreal plateRadius = 15;
constexpr qreal plateOpacity = 0.12;
constexpr qreal boxRadius = 12;
constexpr qreal boxOpacity = 0.045;

// The CD sheet's icon colour.
QColor discAccent(Appearance appearance)
{
    // A lighter tint on the dark appearance and a darker one on the light appearance, so the
    // symbol contrasts with either background.
    return appearance == Appearance::dark ? QColor::fromRgbF(0.39f, 0.83f, 0.85f)
                                          : QColor::fromRgbF(0.05f, 0.40f, 0.48f);
}

} // namespace

SymbolView::SymbolView(QString name, qreal symbolSize, bool plate, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_symbolSize(symbolSize)
    , m_plate(plate)
{
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const QColor accent = discAccent(appearanceOf(palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_plate) {
        QColor fill = accent;
        // At 0.12 alpha the plate is only a wash of the accent behind the full-strength symbol.
        fill.setAlphaF(float(plateOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), plateRadius, plateRadius);
    }
    // The symbol is drawn at m_symbolSize inside the whole widget rect, so the widget can be
    // larger than the symbol.
    icons::paint(painter, QRectF(rect()), m_name, QSizeF(m_symbolSize, m_symbolSize), accent);
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QColor fill = palette().color(QPalette::WindowText);
    // Taking WindowText rather than a fixed grey makes the box darken a light window and lighten a
    // dark one.
    fill.setAlphaF(float(boxOpacity));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), boxRadius, boxRadius);
}

} // namespace lyrio
