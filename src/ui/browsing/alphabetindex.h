#pragma once

#include <QColor>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include "ui/controls/paintedbuttons.h"

#include <functional>
#include <optional>

namespace lyrio {

// A vertical strip of letters that jumps to the first item of a letter on a
// click, and scrubs along while the mouse is dragged over it: each newly
// reached available letter jumps once, unavailable ones are skipped.
// Screen readers reach each letter as a button, disabled while no item
// starts with it.
class AlphabetIndex : public QWidget, public PaintedButtons {
    Q_OBJECT

public:
    AlphabetIndex(QStringList alphabet, std::function<void(const QString&)> jump, QWidget* parent = nullptr);

    void setAvailable(QSet<QString> available);
    // Height of every entry in points; the strip is centred vertically.
    void setRowHeight(double height);
    void setColours(const QColor& foreground, const QColor& accent);

    [[nodiscard]] bool isScrubbing() const { return m_scrubbing; }
    [[nodiscard]] const std::optional<QString>& activeLetter() const { return m_active; }
    // The top of the first entry in the widget.
    [[nodiscard]] double stripTop() const;
    [[nodiscard]] double rowHeight() const { return m_rowHeight; }

    [[nodiscard]] QList<PaintedButton> paintedButtons() const override;
    void pressPaintedButton(qsizetype index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    [[nodiscard]] qsizetype entryAt(double y) const;
    void reach(double y);

    QStringList m_alphabet;
    std::function<void(const QString&)> m_jump;
    QSet<QString> m_available;
    double m_rowHeight = 21;
    QColor m_foreground;
    QColor m_accent;
    bool m_scrubbing = false;
    std::optional<QString> m_active;
};

} // namespace lyrio
