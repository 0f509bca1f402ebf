/*
 * Draws the alphabet entries as a column of equal rows centred vertically, and maps a y coordinate
 * back to an entry by the row height. Presses and drags on the strip go through reach, which calls
 * the jump callback once for each newly reached entry that has items. setAvailable, setRowHeight
 * and setColours only store state and repaint. paintEvent and paintedButtons build their cells
 * from the same stripTop and m_rowHeight, so the drawn letters and the rectangles screen readers
 * get stay aligned. m_scrubbing is set on a left press and cleared on release, and m_active is the
 * entry that carries the highlight capsule meanwhile.
 */
#include "ui/browsing/alphabetindex.h"

#include "ui/controls/palette.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

// Alpha for letters that have items, for letters that have none, and for the capsule behind the
// active entry while scrubbing.
constexpr double availableOpacity = 0.84;
constexpr double unavailableOpacity = 0.28;
constexpr double highlightOpacity = 0.28;
// Letter size in pixels, independent of the row height, so taller rows only add space around each
// letter.
constexpr int letterPixels = 10;

} // namespace

AlphabetIndex::AlphabetIndex(QStringList alphabet, std::function<void(const QString&)> jump, QWidget* parent)
    : QWidget(parent)
    , m_alphabet(std::move(alphabet))
    , m_jump(std::move(jump))
{
    // Before anything asks screen readers about this widget.
    installPaintedButtonsAccessibility();
    // A small demibold monospace font so every letter takes the same width; the family list falls
    // back to a generic monospace family.
    QFont letters = font();
    letters.setPixelSize(letterPixels);
    letters.setWeight(QFont::DemiBold);
    letters.setStyleHint(QFont::Monospace);
    letters.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    setFont(letters);
    setAccessibleName(QStringLiteral("Alphabet Index"));
}

void AlphabetIndex::setAvailable(QSet<QString> available)
{
    m_available = std::move(available);
    update();
}

void AlphabetIndex::setRowHeight(double height)
{
    m_rowHeight = height;
    update();
}

void AlphabetIndex::setColours(const QColor& foreground, const QColor& accent)
{
    m_foreground = foreground;
    m_accent = accent;
    update();
}

double AlphabetIndex::stripTop() const
{
    // Centres the strip and clamps at zero: 26 entries of 21 need 546, so a 600-tall widget starts
    // the strip at (600 - 546) / 2 = 27, while a 400-tall widget starts it at 0 and lets the
    // bottom run past the edge.
    return std::max((height() - m_rowHeight * double(m_alphabet.size())) / 2, 0.0);
}

qsizetype AlphabetIndex::entryAt(double y) const
{
    // Flooring keeps every y inside a row on that row, and points above or below the strip clamp
    // to the first or last entry: with top 27 and rows of 21, y = 5 gives floor(-22 / 21) = -2,
    // clamped to 0. The alphabet must not be empty here.
    const auto index = qsizetype(std::floor((y - stripTop()) / m_rowHeight));
    return std::clamp<qsizetype>(index, 0, m_alphabet.size() - 1);
}

void AlphabetIndex::reach(double y)
{
    // Jumps only to an available entry that differs from the last one reached, so dragging within
    // one row jumps once, and crossing unavailable rows leaves m_active on the previous letter.
    const QString& entry = m_alphabet.at(entryAt(y));
    if (!m_available.contains(entry) || m_active == entry)
        return;
    m_active = entry;
    update();
    if (m_jump)
        m_jump(entry);
}

void AlphabetIndex::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours given through setColours take precedence; invalid default-constructed colours fall
    // back to the window palette.
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    const QColor foreground = m_foreground.isValid() ? m_foreground : colours.foreground;
    const QColor accent = m_accent.isValid() ? m_accent : colours.accent;
    const double top = stripTop();
    for (qsizetype i = 0; i < m_alphabet.size(); ++i) {
        const QString& entry = m_alphabet.at(i);
        const QRectF cell(0, top + double(i) * m_rowHeight, width(), m_rowHeight);
        // The capsule appears only during a drag, so once the button is released no entry stays
        // highlighted.
        if (m_scrubbing && m_active == entry) {
            QColor fill = accent;
            fill.setAlphaF(float(highlightOpacity));
            // The capsule is as tall as the shorter cell side, one point in from each side of the
            // cell, with radius side / 2 so its ends are fully round.
            const double side = std::min(cell.width(), cell.height());
            QRectF capsule(0, 0, cell.width() - 2, side);
            capsule.moveCenter(cell.center());
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(capsule, side / 2, side / 2);
        }
        QColor ink = foreground;
        // Unavailable letters are still drawn, only dimmed, so the strip keeps its full layout.
        ink.setAlphaF(float(m_available.contains(entry) ? availableOpacity : unavailableOpacity));
        painter.setPen(ink);
        painter.drawText(cell, Qt::AlignCenter, entry);
    }
}

// One entry per letter, using the same cell rectangles paintEvent draws, rounded outward to whole
// pixels, with the fourth value telling whether the letter has items.
QList<PaintedButton> AlphabetIndex::paintedButtons() const
{
    QList<PaintedButton> buttons;
    const double top = stripTop();
    for (qsizetype i = 0; i < m_alphabet.size(); ++i) {
        const QRectF entry(0, top + double(i) * m_rowHeight, width(), m_rowHeight);
        buttons.append({m_alphabet.at(i), QString(), entry.toAlignedRect(),
                        m_available.contains(m_alphabet.at(i)), std::nullopt});
    }
    return buttons;
}

void AlphabetIndex::pressPaintedButton(qsizetype index)
{
    // A screen reader's press jumps directly, without touching m_scrubbing or m_active, so nothing
    // is highlighted; a letter without items does nothing.
    const QString& letter = m_alphabet.at(index);
    if (m_available.contains(letter) && m_jump)
        m_jump(letter);
}

void AlphabetIndex::mousePressEvent(QMouseEvent* event)
{
    const double y = event->position().y();
    // Unlike moves, which clamp, a press must land within the strip's drawn span, so the empty
    // margins above and below a centred strip start no scrubbing.
    const bool onStrip = y >= stripTop() && y < stripTop() + double(m_alphabet.size()) * m_rowHeight;
    if (event->button() != Qt::LeftButton || !onStrip)
        return;
    m_scrubbing = true;
    reach(event->position().y());
    // reach repaints only when the entry changes; this repaint covers a press on an unavailable or
    // unchanged letter.
    update();
}

void AlphabetIndex::mouseMoveEvent(QMouseEvent* event)
{
    // Moves matter only after a left press on the strip; past either end, entryAt clamps, so the
    // first or last entry stays reached.
    if (m_scrubbing)
        reach(event->position().y());
}

void AlphabetIndex::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_scrubbing)
        return;
    // Ending the drag clears the highlight and forgets the last entry, so the next press on the
    // same letter jumps again.
    m_scrubbing = false;
    m_active.reset();
    update();
}

bool AlphabetIndex::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tooltip names the entry under the pointer, clamped like a press, whether or not that
        // letter has items.
        QToolTip::showText(help->globalPos(), QStringLiteral("Jump to ") + m_alphabet.at(entryAt(help->pos().y())),
                           this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace lyrio
