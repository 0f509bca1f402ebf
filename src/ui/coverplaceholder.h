#pragma once

#include <QWidget>

class QPainter;

namespace lyrio {

// The cover of something without artwork: a rounded square with a soft
// gradient and a music note.
class CoverPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit CoverPlaceholder(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints the placeholder into `rect` (shared with the cards of the grid).
void paintCoverPlaceholder(QPainter& painter, const QRectF& rect, bool dark);

} // namespace lyrio
