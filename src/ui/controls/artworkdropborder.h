#pragma once

#include <QWidget>

class QPainter;

namespace lyrio {

// The dashed border over a cover while dragged files hover over it, to be
// dropped as its artwork: 3 points wide inside the cover's rounded square,
// dashed 6 on and 4 off.
void paintArtworkDropBorder(QPainter& painter, const QRectF& cover, const QColor& colour);

// The border as a widget laid over a cover widget: it follows the cover's
// size and takes no clicks. Hidden until shown by whoever takes the drop.
class ArtworkDropBorder : public QWidget {
    Q_OBJECT

public:
    explicit ArtworkDropBorder(QWidget* cover);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lyrio
