#pragma once

#include "ui/playback/visualizergeometry.h"

#include <QBasicTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace lyrio {

class Player;

// Paints the visualiser's picture: the deep background, the aurora, the
// spectrum with its reflections and wave line, and the orbiting lights, in
// that order, into a frame kept between frames, which is then drawn in one
// go. The bars, lights and wave are blended straight into the frame's
// pixels (screenPill, screenPolyline): a painter rasterises each shape anew
// and, on a large canvas, hands its rows out to other threads, which on a
// full screen cost several times the blending itself. On large canvases the background
// and the aurora, which are smooth gradients, are drawn at a quarter of the
// resolution into a buffer kept between frames and scaled up. Main thread
// only.
class VisualizerPainter {
public:
    // Fills `size` (device-independent pixels) at `painter`'s origin.
    void paint(QPainter& painter, QSizeF size, double t, bool playing);

    static void drawBackground(QPainter& painter, QSizeF size);
    static void drawAurora(QPainter& painter, QSizeF size, double t);
    // Into `canvas` (32-bit pixels), whose device pixel ratio maps `size`
    // onto its pixels.
    static void drawSpectrum(QImage& canvas, QSizeF size, double t, bool playing);
    static void drawOrbitingLights(QImage& canvas, QSizeF size, double t);

private:
    void paintBackdrop(QPainter& painter, QSizeF size, double t);

    QImage m_backdrop;
    QImage m_frame;
};

// The animated visualiser, drawn from the Player's playing state and
// position and from its own phase clock. The clock runs only while the view
// can be seen: shown, in a window that is neither minimised nor unexposed
// (unmapped, on another workspace); it picks up where it stopped. It ticks
// up to 30 times a second: as often as the fastest point of the picture
// moves a device pixel, and at least 12 times, so that the phase's stall
// rule never cuts a tick short. A tick repaints only when the picture moved
// by a device pixel or more. Follows MotionPreference::standard(): under
// reduce motion the phase stands still. Decorative: it offers nothing to a
// screen reader; its owner names what it is for. Main thread only; the
// player must outlive it.
class AudioVisualizer : public QWidget {
    Q_OBJECT

public:
    explicit AudioVisualizer(Player& player, QWidget* parent = nullptr);

    // Clips the picture to a rounded rectangle of this radius and outlines
    // it inside with a faint white line; 0 (the default) for a plain one.
    // The corners outside are filled with `surround`, the colour behind the
    // view, so no widget beneath repaints with every frame.
    void setCornerRadius(qreal radius, const QColor& surround);

    [[nodiscard]] double phase() const { return m_clock.phase; }
    // The animation time the next frame draws.
    [[nodiscard]] double animationTime() const;
    [[nodiscard]] bool clockRunning() const { return m_timer.isActive(); }
    // Milliseconds between ticks of the running clock.
    [[nodiscard]] int tickInterval() const { return m_tickMs; }
    // Up-time of the last tick, or of the clock's last start.
    [[nodiscard]] double lastTick() const { return m_clock.lastTick; }
    // One tick of the phase clock at `now` (seconds of up-time).
    void tick(double now);

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] const QImage& frameOverlay();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool canBeSeen() const;
    [[nodiscard]] int wantedInterval() const;
    // Starts, stops or re-paces the clock to fit what can be seen and how
    // fast the picture moves.
    void updateClock();

    Player& m_player;
    visualizer::PhaseClock m_clock;
    QBasicTimer m_timer;
    int m_tickMs = 0;
    // The top-level widget and its window, whose state and exposure decide
    // whether the view can be seen.
    QPointer<QWidget> m_topLevel;
    QPointer<QWindow> m_window;
    VisualizerPainter m_painter;
    qreal m_cornerRadius = 0;
    QColor m_surround;
    // The surround outside the rounded corners and the outline, at the
    // widget's size in device pixels.
    QImage m_overlay;
    double m_paintedTime = -1;
    bool m_paintedPlaying = false;
};

// Seconds of system up-time, the phase clock's time base.
[[nodiscard]] double upTime();

} // namespace lyrio
