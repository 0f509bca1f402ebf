#pragma once

#include <QWidget>

namespace lyrio {

// The dashed highlight drawn over the window while files are dragged over
// it. Takes no clicks.
class DropOverlay : public QWidget {
    Q_OBJECT

public:
    explicit DropOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lyrio
