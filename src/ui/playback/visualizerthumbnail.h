#pragma once

#include <QAbstractButton>

namespace lyrio {

class AudioVisualizer;
class Player;

// The playback bar's live visualiser: a 74 × 74 button with rounded
// corners whose face is an AudioVisualizer. Named "Open Full-Screen
// Visualiser" for screen readers and in its tooltip. Main thread only.
class VisualizerThumbnail : public QAbstractButton {
    Q_OBJECT

public:
    explicit VisualizerThumbnail(Player& player, QWidget* parent = nullptr);

    [[nodiscard]] AudioVisualizer* visualizer() const { return m_visualizer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    AudioVisualizer* m_visualizer;
};

} // namespace lyrio
