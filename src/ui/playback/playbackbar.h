#pragma once

#include "ui/controls/jumpslider.h"

#include "ui/playback/visualizerwindow.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace lyrio {

class AudioVisualizer;
class IconButton;
class LibraryState;
class PlaybackPosition;
class Player;
class VisualizerThumbnail;

// The strip along the bottom of the library window, 94 points high, in two
// layers centred on each other: the visualiser thumbnail, what plays and
// the volume in a row; the status line, the transport and the position
// row in a column over its middle. Lies on a view that paints the window's
// glow (windowGlow) over its whole area, and lets 4 % of it show through.
// Reads the Player and calls its operations; keeps no playback state of its
// own. Main thread only; the state must outlive it.
class PlaybackBar : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackBar(LibraryState& state, QWidget* parent = nullptr);
    ~PlaybackBar() override;

    // Opens the full-screen visualiser on the screen of the active window
    // and gives it the keyboard; when it is dismissed, the window that was
    // active before gets the keyboard back. Nothing without an active
    // window.
    void showVisualizer();
    // The open full-screen visualiser, if any.
    [[nodiscard]] VisualizerWindow* visualizerWindow() const { return m_visualizerWindow; }

    [[nodiscard]] VisualizerThumbnail* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QLabel* titleLine() const { return m_title; }
    [[nodiscard]] QLabel* artistLine() const { return m_artist; }
    [[nodiscard]] QLabel* albumLine() const { return m_album; }
    [[nodiscard]] QLabel* statusLine() const { return m_status; }
    [[nodiscard]] IconButton* shuffleButton() const { return m_shuffle; }
    [[nodiscard]] IconButton* previousButton() const { return m_previous; }
    [[nodiscard]] IconButton* playButton() const { return m_play; }
    [[nodiscard]] IconButton* nextButton() const { return m_next; }
    [[nodiscard]] IconButton* repeatButton() const { return m_repeat; }
    [[nodiscard]] PlaybackPosition* position() const { return m_position; }
    [[nodiscard]] QSlider* volumeSlider() const { return m_volume; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshVolume();
    void applyColours();
    void placeCentre();
    void fitNowPlaying();
    [[nodiscard]] int placeholderWidth() const;

    LibraryState& m_state;
    Player& m_player;
    VisualizerThumbnail* m_thumbnail;
    QWidget* m_nowPlaying;
    QLabel* m_title;
    QLabel* m_artist;
    QLabel* m_album;
    QLabel* m_speaker;
    JumpSlider* m_volume;
    QWidget* m_centre;
    QLabel* m_status;
    IconButton* m_shuffle;
    IconButton* m_previous;
    IconButton* m_play;
    IconButton* m_next;
    IconButton* m_repeat;
    PlaybackPosition* m_position;
    QPointer<VisualizerWindow> m_visualizerWindow;
};

} // namespace lyrio
