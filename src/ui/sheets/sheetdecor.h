#pragma once

#include <QWidget>

namespace lyrio {

// A tinted symbol of the CD sheet, optionally on a rounded plate of its own
// colour. Decorative: it offers nothing to a screen reader.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, qreal symbolSize, bool plate, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_symbolSize;
    bool m_plate;
};

// The faint rounded background of a sheet's boxes (the CD sheet's metadata
// box and track list).
class RoundedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lyrio
