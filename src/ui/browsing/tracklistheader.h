#pragma once

#include "model/sortkeys.h"
#include "ui/controls/paintedbuttons.h"
#include "ui/browsing/columnwidths.h"

#include <QWidget>

#include <optional>

namespace lyrio {

class LibraryState;

// The track list's pinned column header: the three sort columns with the
// chevron of the current sort, and the two dividers between them that
// resize the columns while dragged and store the clamped fractions when
// released. Over a divider, and for a whole drag, the pointer is the
// left-right resize cursor: pushed once, popped once.
//
// Screen readers reach each sort column as a button named by its title,
// checked while it is the sort, with the order as its description.
class TrackListHeader : public QWidget, public PaintedButtons {
    Q_OBJECT

public:
    TrackListHeader(LibraryState& state, QWidget* parent = nullptr);
    ~TrackListHeader() override;

    // The name columns' total width (the list's B − 104).
    void setTotal(double total);
    [[nodiscard]] const std::optional<ColumnDrag>& drag() const { return m_drag; }
    [[nodiscard]] std::array<double, 3> widths() const;
    // The 9-point area of a divider, in the header's coordinates.
    [[nodiscard]] QRectF dividerRect(int divider) const;
    [[nodiscard]] QRectF columnRect(int column) const;
    [[nodiscard]] bool cursorPushed() const { return m_cursorPushed; }

    [[nodiscard]] QList<PaintedButton> paintedButtons() const override;
    void pressPaintedButton(qsizetype index) override;

Q_SIGNALS:
    void dragChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    [[nodiscard]] std::optional<int> dividerAt(const QPointF& point) const;
    [[nodiscard]] std::optional<int> columnAt(const QPointF& point) const;
    void setHovering(bool hovering);
    void syncCursor();
    void sortBy(TrackSort sort);

    LibraryState& m_state;
    double m_total = 0;
    std::optional<ColumnDrag> m_drag;
    double m_dragStartX = 0; // global
    bool m_hovering = false;
    bool m_cursorPushed = false;
    std::optional<int> m_pressedColumn;
};

} // namespace lyrio
