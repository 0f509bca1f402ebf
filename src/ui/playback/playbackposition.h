#pragma once

#include "ui/playback/positionslider.h"

#include <QWidget>

class QLabel;

namespace lyrio {

class Player;

// The position row of the playback bar: elapsed time, a seek slider and
// the duration. Follows the Player's PlaybackProgress on its own, so the
// four position updates a second repaint this row and nothing else, and of
// it only the time that changed and the thumb that moved. The
// slider works in milliseconds, moves 5 s per arrow key and is read by
// screen readers in seconds. Main thread only; the player must outlive it.
class PlaybackPosition : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackPosition(Player& player, QWidget* parent = nullptr);

    [[nodiscard]] QSlider* slider() const { return m_slider; }
    // The row's width for a slider as wide as the room allows, between its
    // least and most width; the bar hands it the room its centre leaves.
    void fitWidth(int room);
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
    PositionSlider* m_slider;
    QLabel* m_duration;
    bool m_updating = false;
};

} // namespace lyrio
