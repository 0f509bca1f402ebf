#pragma once

#include "ui/playback/visualizergeometry.h"

#include <QBasicTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace lyrio {

class Player;
class X11FramePresenter;

// Paints the visualiser's picture: the deep background, the aurora, the
// spectrum with its reflections and wave line, and the orbiting lights, in
// that order, into a frame kept between frames, which is then drawn in one
// go. The bars, lights and wave are blended straight into the frame's
// pixels (screenPill, screenPolyline): a painter rasterises each shape anew
// and, on a large canvas, hands its rows out to other threads, which on a
// full screen cost several times the blending itself. On large canvases the background
// and the aurora, which are smooth gradients, are drawn at a quarter of the
// resolution into a buffer kept between frames and scaled up. On small
// canvases, where the glows move less than a device pixel a frame, the
// background with the aurora is kept between frames and drawn anew only
// once a glow has moved by a device pixel. Main thread only.
class VisualizerPainter {
public:
    // Fills `size` (device-independent pixels) at `painter`'s origin:
    // render() at the painter's pixel ratio, then draw().
    void paint(QPainter& painter, QSizeF size, double t, bool playing);
    // The frame of `size` at `ratio` device pixels per pixel, kept until
    // the next render.
    [[nodiscard]] QImage& render(QSizeF size, qreal ratio, double t, bool playing);
    // Draws a rendered frame at `painter`'s origin.
    static void draw(QPainter& painter, QSizeF size, const QImage& frame);

    static void drawBackground(QPainter& painter, QSizeF size);
    static void drawAurora(QPainter& painter, QSizeF size, double t);
    // Into `canvas` (32-bit pixels), whose device pixel ratio maps `size`
    // onto its pixels.
    static void drawSpectrum(QImage& canvas, QSizeF size, double t, bool playing);
    static void drawOrbitingLights(QImage& canvas, QSizeF size, double t);

private:
    // The background and the aurora, into `frame` or, for a large canvas,
    // into the quarter-size buffer scaled into it.
    void paintBackdrop(QImage& frame, QSizeF size, double t);
    // Fills `buffer` (the canvas or the quarter-size buffer) with the
    // background, which never changes for a size: drawn once, with `hints`,
    // then copied.
    void startFromBackground(QImage& buffer, QSizeF size, QPainter::RenderHints hints);
    // The background with the aurora at `t`, for a canvas drawn at full
    // resolution like `frame`.
    const QImage& auroraFor(const QImage& frame, QSizeF size, double t);

    // The backdrop last drawn for a small canvas, and where (in device
    // pixels) its glows stood.
    struct Aurora {
        QImage image;
        QSizeF size;
        QPointF firstCentre;
        QPointF secondCentre;
    };

    QImage m_background;
    QSizeF m_backgroundSize;
    Aurora m_aurora;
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
    ~AudioVisualizer() override;

    // Clips the picture to a rounded rectangle of this radius and outlines
    // it inside with a faint white line; 0 (the default) for a plain one.
    // The corners outside are filled with `surround`, the colour behind the
    // view, so no widget beneath repaints with every frame.
    void setCornerRadius(qreal radius, const QColor& surround);
    // Shows each frame of the clock straight in a native window of its own
    // where the platform allows it (X11), past the window's repaint and
    // backing store: for a small view, which animates as long as it can be
    // seen, those cost several times its painting. Paint events still draw
    // the same picture. For small views only: the pixels travel through
    // the display connection.
    void showFramesDirectly();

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

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool canBeSeen() const;
    // The picture at the animation time, corners and outline included, at
    // `ratio` device pixels per pixel.
    [[nodiscard]] const QImage& composedFrame(qreal ratio);
    // Shows a new frame without a paint event; false where it cannot.
    bool presentDirectly(qreal ratio);
    // The surround outside the rounded corners and the outline: the
    // premultiplied pixels they cover, of a frame of the widget's size at
    // `ratio`.
    struct OverlayPixel {
        qsizetype index;
        QRgb colour;
    };
    [[nodiscard]] const std::vector<OverlayPixel>& frameOverlay(qreal ratio);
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
    std::vector<OverlayPixel> m_overlay;
    QSize m_overlaySize;
    qreal m_overlayRatio = 0;
    double m_paintedTime = -1;
    bool m_paintedPlaying = false;
    bool m_framesDirectly = false;
    std::unique_ptr<X11FramePresenter> m_presenter;
    WId m_presentedWindow = 0;
};

// Seconds of system up-time, the phase clock's time base.
[[nodiscard]] double upTime();

} // namespace lyrio
