#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace lyrio {

// One button a widget paints itself (a sort column, a letter of an index).
struct PaintedButton {
    QString name;
    QString description;     // read after the name, e.g. the sort order
    QRect rect;              // in the widget
    bool enabled = true;
    std::optional<bool> checked; // set for a button that is on or off
};

// A widget that paints buttons of its own implements this, and screen
// readers then reach each of them as a button with its name, state and the
// Press action, as they reach real buttons. Main thread only.
class PaintedButtons {
public:
    virtual ~PaintedButtons() = default;
    [[nodiscard]] virtual QList<PaintedButton> paintedButtons() const = 0;
    // What a click on the button does.
    virtual void pressPaintedButton(qsizetype index) = 0;
};

// Installs the interface factory for widgets that implement PaintedButtons,
// once; later calls do nothing.
void installPaintedButtonsAccessibility();

} // namespace lyrio
