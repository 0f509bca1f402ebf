#pragma once

#include <QWidget>

class QLabel;

namespace lyrio {

class IconButton;
class LibraryState;
class Player;

// The strip along the bottom of the library window: what plays and the
// transport. 94 points high.
class PlaybackBar : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackBar(LibraryState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Player& m_player;
    QLabel* m_title;
    IconButton* m_play;
};

} // namespace lyrio
