#pragma once

#include <QWidget>

namespace lyrio {

// A thin vertical line between groups of controls, drawn in the
// appearance's muted colour so that it reads in light and dark alike.
class Divider : public QWidget {
public:
    explicit Divider(int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lyrio
