/*
 * Draws the header row above the track list and handles its input: three sortable column titles
 * and two dividers that can be dragged to resize them. The column widths come from the shared
 * library state's two divider fractions and the total width, plus any drag in progress. A release
 * turns the new widths back into fractions and stores them in the state, whose `dividersChanged`
 * repaints the header. A click on a title sorts by it, and a second click on the same title
 * reverses the order. The horizontal-resize override cursor is pushed and restored in pairs,
 * tracked by `m_cursorPushed`.
 */
#include "ui/browsing/tracklistheader.h"

#include "ui/controls/icons.h"
#include "ui/controls/palette.h"
#include "ui/state/librarystate.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace lyrio {

namespace {

constexpr double dividerLineHeight = 16;
constexpr double dividerOpacity = 0.4;
constexpr double chevronSize = 8;
constexpr double chevronSpacing = 5;
constexpr int captionPixels = 10;

struct SortColumn {
    const char* title;
    TrackSort sort;
};
constexpr SortColumn columns[] = {{"Track Name", TrackSort::title}, {"Album", TrackSort::album},
                                  {"Artist", TrackSort::artist}};

} // namespace

TrackListHeader::TrackListHeader(LibraryState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    // Before anything asks screen readers about this widget.
    installPaintedButtonsAccessibility();
    setMouseTracking(true);
    QFont caption = font();
    caption.setPixelSize(captionPixels);
    caption.setBold(true);
    setFont(caption);
    // Dividers set from elsewhere repaint the header too.
    connect(&state, &LibraryState::dividersChanged, this, qOverload<>(&QWidget::update));
}

QList<PaintedButton> TrackListHeader::paintedButtons() const
{
    QList<PaintedButton> buttons;
    for (int column = 0; column < 3; ++column) {
        const bool sorted = columns[column].sort == m_state.listSort();
        const QString order = !sorted                    ? QString()
            : m_state.listDescending() ? QStringLiteral("Sorted descending")
                                       : QStringLiteral("Sorted ascending");
        // Each title is offered to screen readers as a button over its column, with its sort state
        // as description.
        buttons.append({QString::fromLatin1(columns[column].title), order, columnRect(column).toAlignedRect(), true,
                        sorted});
    }
    return buttons;
}

void TrackListHeader::pressPaintedButton(qsizetype index)
{
    // The same action as a click on the title; `index` must be 0, 1 or 2.
    sortBy(columns[index].sort);
}

TrackListHeader::~TrackListHeader()
{
    // Restores a cursor still pushed, or the application would keep showing the resize cursor.
    if (m_cursorPushed)
        QGuiApplication::restoreOverrideCursor();
}

void TrackListHeader::setTotal(double total)
{
    m_total = total;
    update();
}

std::array<double, 3> TrackListHeader::widths() const
{
    // Passing the drag in progress makes the columns follow the mouse before anything is stored in
    // the state.
    return trackColumnWidths(m_total, m_state.firstDivider(), m_state.secondDivider(), m_drag);
}

QRectF TrackListHeader::columnRect(int column) const
{
    using namespace listmetrics;
    const auto w = widths();
    double x = leadingPadding + rowPadding + statusWidth;
    for (int i = 0; i < column; ++i)
        x += w[size_t(i)] + dividerGap;
    return {x, 0, w[size_t(column)], headerHeight};
}

QRectF TrackListHeader::dividerRect(int divider) const
{
    // Divider i fills the gap to the right of column i, so dividers 0 and 1 separate the three
    // columns.
    const QRectF left = columnRect(divider);
    return {left.right(), 0, listmetrics::dividerGap, listmetrics::headerHeight};
}

std::optional<int> TrackListHeader::dividerAt(const QPointF& point) const
{
    for (int divider = 0; divider < 2; ++divider) {
        if (dividerRect(divider).contains(point))
            return divider;
    }
    return std::nullopt;
}

std::optional<int> TrackListHeader::columnAt(const QPointF& point) const
{
    for (int column = 0; column < 3; ++column) {
        if (columnRect(column).contains(point))
            return column;
    }
    return std::nullopt;
}

void TrackListHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    painter.fillRect(rect(), colours.base);
    QColor line = colours.muted;
    line.setAlphaF(line.alphaF() * float(dividerOpacity));
    painter.fillRect(QRectF(0, height() - 1, width(), 1), line);

    const TrackSort current = m_state.listSort();
    painter.setFont(font());
    for (int column = 0; column < 3; ++column) {
        const QRectF rect = columnRect(column);
        const QString title = QString::fromLatin1(columns[column].title);
        const QString text = fontMetrics().elidedText(title, Qt::ElideRight, int(rect.width()));
        painter.setPen(colours.muted);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        if (columns[column].sort == current) {
            const double x = rect.left() + fontMetrics().horizontalAdvance(text) + chevronSpacing;
            // The chevron is drawn while its left edge is inside the column, so it may overhang
            // the column's right edge by up to its own width.
            if (x + chevronSize <= rect.right() + chevronSize) {
                const QString chevron
                    = m_state.listDescending() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up");
                icons::paint(painter, QRectF(x, rect.top(), chevronSize, rect.height()), chevron,
                             QSizeF(chevronSize, chevronSize), colours.muted);
            }
        }
    }
    for (int divider = 0; divider < 2; ++divider) {
        const QRectF area = dividerRect(divider);
        painter.fillRect(QRectF(area.center().x() - 0.5, area.center().y() - dividerLineHeight / 2, 1,
                                dividerLineHeight),
                         line);
    }
}

void TrackListHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_state.requestRenameEnd();
    if (const auto divider = dividerAt(event->position())) {
        // A drag starts with no movement; its translation is measured from this global x.
        m_drag = ColumnDrag{*divider, 0};
        m_dragStartX = event->globalPosition().x();
        syncCursor();
        Q_EMIT dragChanged();
        return;
    }
    // The sort waits for a release over the same column, so pressing and moving away cancels it.
    m_pressedColumn = columnAt(event->position());
}

void TrackListHeader::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag) {
        m_drag->translation = event->globalPosition().x() - m_dragStartX;
        update();
        Q_EMIT dragChanged();
        return;
    }
    setHovering(dividerAt(event->position()).has_value());
}

void TrackListHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_drag) {
        ColumnDrag finished = *m_drag;
        finished.translation = event->globalPosition().x() - m_dragStartX;
        m_drag.reset();
        // With no width yet, no fractions can be computed and the drag leaves the dividers
        // unchanged. With total 600 and widths 200, 150 and 250, the dividers become 200/600 ≈
        // 0.333 and 350/600 ≈ 0.583.
        if (m_total > 0) {
            const auto w = trackColumnWidths(m_total, m_state.firstDivider(), m_state.secondDivider(), finished);
            m_state.setFirstDivider(w[0] / m_total);
            m_state.setSecondDivider((w[0] + w[1]) / m_total);
        }
        // The drag has ended, so the cursor now follows whether the pointer rests on a divider.
        m_hovering = dividerAt(event->position()).has_value();
        syncCursor();
        update();
        Q_EMIT dragChanged();
        return;
    }
    // Clears the pressed column, so the press can sort at most once.
    const auto column = std::exchange(m_pressedColumn, std::nullopt);
    if (column && column == columnAt(event->position()))
        sortBy(columns[*column].sort);
}

void TrackListHeader::sortBy(TrackSort sort)
{
    // A new column keeps the current direction; only the reversal resets the track list's scroll.
    if (m_state.listSort() != sort) {
        m_state.setListSort(sort);
        return;
    }
    m_state.setListDescending(!m_state.listDescending());
    m_state.resetTracksScroll();
}

void TrackListHeader::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void TrackListHeader::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding drops a drag without storing it and restores the cursor.
    m_hovering = false;
    m_drag.reset();
    syncCursor();
}

void TrackListHeader::setHovering(bool hovering)
{
    m_hovering = hovering;
    syncCursor();
}

void TrackListHeader::syncCursor()
{
    const bool wanted = m_hovering || m_drag.has_value();
    // The cursor is pushed at most once and restored only when pushed, keeping the application's
    // override stack balanced.
    if (wanted && !m_cursorPushed) {
        QGuiApplication::setOverrideCursor(Qt::SizeHorCursor);
        m_cursorPushed = true;
    } else if (!wanted && m_cursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
}

bool TrackListHeader::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip;
        if (dividerAt(help->pos()))
            tip = QStringLiteral("Drag to resize columns");
        else if (const auto column = columnAt(help->pos()))
            tip = QStringLiteral("Sort by ") + QString::fromLatin1(columns[*column].title);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Handled here in every case, so an empty tip hides a tooltip still shown rather than
        // falling back to the widget's own.
        return true;
    }
    return QWidget::event(event);
}

} // namespace lyrio
