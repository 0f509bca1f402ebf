#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace lyrio {

class Player;

// The position row of the playback bar: elapsed time, a seek slider and
// the duration. Follows the Player's PlaybackProgress on its own, so the
// four position updates a second repaint this row and nothing else. The
// slider works in milliseconds. Main thread only; the player must outlive
// it.
class PlaybackPosition : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackPosition(Player& player, QWidget* parent = nullptr);

    [[nodiscard]] QSlider* slider() const { return m_slider; }
    [[nodiscard]] QString elapsedText() const;
    [[nodiscard]] QString durationText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshPosition();
    void refreshTrack();
    void applyColours();

    Player& m_player;
    QLabel* m_elapsed;
    QSlider* m_slider;
    QLabel* m_duration;
    bool m_updating = false;
};

} // namespace lyrio
