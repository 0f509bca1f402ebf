#include "ui/playback/audiovisualizer.h"

#include "library/player.h"
#include "platform/monotonicclock.h"
#include "platform/motionpreference.h"
#include "ui/playback/screenpill.h"
#include "ui/playback/screenpolyline.h"
#include "ui/playback/x11framepresenter.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

namespace lyrio {

namespace {

// The clock's pace: at most 30 ticks a second, and at least as many as
// keep each tick under the phase's 0.1 s cap of a stall.
constexpr double shortestTick = 1.0 / 30;
constexpr double longestTick = 1.0 / 12;
// Canvases at least this wide draw their gradients into a buffer of a
// quarter of their size.
constexpr double bufferedWidth = 400;
constexpr int backdropDivisor = 4;
// Device pixel rows that a painter fills on the calling thread alone.
constexpr int bandRows = 64;

constexpr double barSaturation = 0.82;
constexpr double barOpacity = 0.82;
constexpr double reflectionOpacity = 0.28;
constexpr double lightSaturation = 0.65;
constexpr double lightOpacity = 0.5;

QColor srgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// The colour of `hue` (0…1) and `saturation` at full brightness, taken by
// `opacity` and premultiplied by it: worked out here rather than through a
// colour object, whose conversions some seventy shapes a frame would each
// go through.
QRgb premultipliedHue(double hue, double saturation, double opacity)
{
    const double sector = (hue - std::floor(hue)) * 6;
    const int index = std::min(int(sector), 5);
    const double into = sector - index;
    const double low = 1 - saturation;
    const double falling = 1 - saturation * into;
    const double rising = 1 - saturation * (1 - into);
    const std::array<std::array<double, 3>, 6> sectors { { { 1, rising, low }, { falling, 1, low }, { low, 1, rising },
        { low, falling, 1 }, { rising, low, 1 }, { 1, low, falling } } };
    const auto level = [opacity](double channel) { return int(std::lround(channel * opacity * 255)); };
    const auto& [red, green, blue] = sectors[std::size_t(index)];
    return qRgba(level(red), level(green), level(blue), level(1));
}

QRgb premultiplied(const QColor& colour)
{
    return qPremultiply(colour.rgba());
}

// Runs `draw` once for each band of rows of `area`, clipped to it. A
// painter hands the rows of one fill that covers more than about a hundred
// of them out to other threads; waking them costs more than the rows. The
// bands lie on whole device pixels: a clip through a pixel row would cut
// into what is drawn there.
template <typename Draw> void inBands(QPainter& painter, const QRectF& area, Draw draw)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int last = qCeil(area.bottom() * ratio);
    for (int top = qFloor(area.top() * ratio); top < last; top += bandRows) {
        const int rows = std::min(bandRows, last - top);
        painter.save();
        painter.setClipRect(QRectF(area.left(), top / ratio, area.width(), rows / ratio), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

// A premultiplied pixel over another, as a painter blends it.
QRgb sourceOver(QRgb over, QRgb under)
{
    const quint32 keep = 255 - qAlpha(over);
    const auto scaled = [keep](quint32 channels) {
        const quint32 product = channels * keep;
        return (product + ((product >> 8) & 0xff00ff) + 0x800080) >> 8 & 0xff00ff;
    };
    return over + (scaled(under & 0xff00ff) | scaled(under >> 8 & 0xff00ff) << 8);
}

QRectF inPixels(const QRectF& rect, qreal ratio)
{
    return { rect.topLeft() * ratio, rect.size() * ratio };
}

bool reduceMotion()
{
    const MotionPreference* preference = MotionPreference::standard();
    return preference && preference->reduceMotion();
}

} // namespace

double upTime()
{
    return std::chrono::duration<double>(MonotonicClock::system().now()).count();
}

void VisualizerPainter::drawBackground(QPainter& painter, QSizeF size)
{
    QLinearGradient gradient(QPointF(0, size.height()), QPointF(0, 0));
    gradient.setColorAt(0, srgb(0.015, 0.018, 0.075));
    gradient.setColorAt(0.5, srgb(0.055, 0.015, 0.12));
    gradient.setColorAt(1, Qt::black);
    painter.fillRect(QRectF(QPointF(), size), gradient);
}

void VisualizerPainter::drawAurora(QPainter& painter, QSizeF size, double t)
{
    const QRectF canvas(QPointF(), size);
    const visualizer::Glow first = visualizer::firstGlow(size, t);
    QRadialGradient one(first.centre, first.radius);
    one.setColorAt(0, srgb(0.05, 0.85, 1.0, 0.34));
    one.setColorAt(0.5, srgb(0.45, 0.08, 1.0, 0.20));
    one.setColorAt(1, Qt::transparent);
    painter.fillRect(canvas, one);

    const visualizer::Glow second = visualizer::secondGlow(size, t);
    QRadialGradient two(second.centre, second.radius);
    two.setColorAt(0, srgb(1.0, 0.08, 0.48, 0.16));
    two.setColorAt(1, Qt::transparent);
    painter.fillRect(canvas, two);
}

void VisualizerPainter::drawSpectrum(QImage& canvas, QSizeF size, double t, bool playing)
{
    const qreal ratio = canvas.devicePixelRatio();
    for (const visualizer::Bar& bar : visualizer::spectrumBars(size, t, playing)) {
        screenPill(canvas, inPixels(bar.bar, ratio), premultipliedHue(bar.hue, barSaturation, barOpacity));
        screenPill(
            canvas, inPixels(bar.reflection, ratio), premultipliedHue(bar.hue, barSaturation, reflectionOpacity));
    }
    QPolygonF wave = visualizer::wavePoints(size, t);
    for (QPointF& point : wave)
        point *= ratio;
    screenPolyline(canvas, wave, float(visualizer::waveLineWidth(size.width()) * ratio),
        premultiplied(srgb(0.66, 0.94, 1.0, 0.72)));
}

void VisualizerPainter::drawOrbitingLights(QImage& canvas, QSizeF size, double t)
{
    const qreal ratio = canvas.devicePixelRatio();
    for (const visualizer::Light& light : visualizer::orbitingLights(size, t)) {
        const QPointF corner = light.centre - QPointF(light.diameter, light.diameter) / 2;
        screenPill(canvas, inPixels(QRectF(corner, QSizeF(light.diameter, light.diameter)), ratio),
            premultipliedHue(light.hue, lightSaturation, lightOpacity));
    }
}

void VisualizerPainter::startFromBackground(QImage& buffer, QSizeF size, QPainter::RenderHints hints)
{
    if (m_background.size() != buffer.size() || m_background.format() != buffer.format()
        || m_background.devicePixelRatio() != buffer.devicePixelRatio() || m_backgroundSize != size) {
        m_background = QImage(buffer.size(), buffer.format());
        m_background.setDevicePixelRatio(buffer.devicePixelRatio());
        // An edge that the canvas covers only in part is blended into this.
        m_background.fill(Qt::black);
        m_backgroundSize = size;
        QPainter painter(&m_background);
        painter.setRenderHints(hints);
        const QSizeF drawn = buffer.deviceIndependentSize();
        painter.scale(drawn.width() / size.width(), drawn.height() / size.height());
        drawBackground(painter, size);
    }
    std::memcpy(buffer.bits(), m_background.constBits(), size_t(buffer.sizeInBytes()));
}

void VisualizerPainter::paintBackdrop(QImage& frame, QSizeF size, double t)
{
    if (size.width() < bufferedWidth) {
        const QImage& aurora = auroraFor(frame, size, t);
        std::memcpy(frame.bits(), aurora.constBits(), size_t(frame.sizeInBytes()));
        return;
    }
    const QSize small(qMax(1, qCeil(size.width() / backdropDivisor)), qMax(1, qCeil(size.height() / backdropDivisor)));
    if (m_backdrop.size() != small)
        m_backdrop = QImage(small, QImage::Format_ARGB32_Premultiplied);
    startFromBackground(m_backdrop, size, {});
    // Band by band, each an image of its own over the buffer's rows: a fill
    // in one image that tall would be handed out to other threads.
    for (int top = 0; top < small.height(); top += bandRows) {
        const int rows = std::min(bandRows, small.height() - top);
        QImage band(m_backdrop.scanLine(top), small.width(), rows, m_backdrop.bytesPerLine(), m_backdrop.format());
        QPainter buffer(&band);
        buffer.translate(0, -top);
        buffer.scale(small.width() / size.width(), small.height() / size.height());
        drawAurora(buffer, size, t);
    }
    QPainter canvas(&frame);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    inBands(canvas, QRectF(QPointF(), size), [&] { canvas.drawImage(QRectF(QPointF(), size), m_backdrop); });
}

const QImage& VisualizerPainter::auroraFor(const QImage& frame, QSizeF size, double t)
{
    const qreal ratio = frame.devicePixelRatio();
    const QPointF first = visualizer::firstGlow(size, t).centre * ratio;
    const QPointF second = visualizer::secondGlow(size, t).centre * ratio;
    const auto withinAPixel = [](QPointF from, QPointF to) { return QLineF(from, to).length() < 1; };
    QImage& image = m_aurora.image;
    const bool sameCanvas = image.size() == frame.size() && image.format() == frame.format();
    // A glow moved by less than a device pixel changes each pixel of its
    // smooth gradient by a level or two: not worth a painter and two
    // gradient fills each frame.
    if (sameCanvas && image.devicePixelRatio() == ratio && m_aurora.size == size
        && withinAPixel(m_aurora.firstCentre, first) && withinAPixel(m_aurora.secondCentre, second))
        return image;
    if (!sameCanvas)
        image = QImage(frame.size(), frame.format());
    image.setDevicePixelRatio(ratio);
    startFromBackground(image, size, QPainter::Antialiasing);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    drawAurora(canvas, size, t);
    m_aurora.size = size;
    m_aurora.firstCentre = first;
    m_aurora.secondCentre = second;
    return image;
}

void VisualizerPainter::paint(QPainter& painter, QSizeF size, double t, bool playing)
{
    draw(painter, size, render(size, painter.device()->devicePixelRatioF(), t, playing));
}

QImage& VisualizerPainter::render(QSizeF size, qreal ratio, double t, bool playing)
{
    const QSize pixels = (size * ratio).toSize();
    if (m_frame.size() != pixels)
        m_frame = QImage(pixels, QImage::Format_RGB32);
    m_frame.setDevicePixelRatio(ratio);
    paintBackdrop(m_frame, size, t);
    drawSpectrum(m_frame, size, t, playing);
    drawOrbitingLights(m_frame, size, t);
    return m_frame;
}

void VisualizerPainter::draw(QPainter& painter, QSizeF size, const QImage& frame)
{
    const QRectF canvas(QPointF(), size);
    inBands(painter, canvas, [&] { painter.drawImage(canvas, frame); });
}

AudioVisualizer::AudioVisualizer(Player& player, QWidget* parent)
    : QWidget(parent)
    , m_player(player)
{
    // Every pixel is painted each frame (the background, or the corners'
    // surround): nothing beneath needs repainting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock.lastTick = upTime();
    // A pause drops the bars at once, not at the next tick, and changes the
    // pace of the motion.
    connect(&player, &Player::playingChanged, this, [this] {
        update();
        updateClock();
    });
}

AudioVisualizer::~AudioVisualizer() = default;

void AudioVisualizer::showFramesDirectly()
{
    m_framesDirectly = X11FramePresenter::available();
    if (m_framesDirectly)
        setAttribute(Qt::WA_NativeWindow);
}

void AudioVisualizer::setCornerRadius(qreal radius, const QColor& surround)
{
    m_cornerRadius = radius;
    m_surround = surround;
    m_overlaySize = QSize();
    update();
}

double AudioVisualizer::animationTime() const
{
    return visualizer::animationTime(m_clock.phase, m_player.elapsed());
}

void AudioVisualizer::tick(double now)
{
    const bool playing = m_player.playing();
    m_clock = visualizer::advancePhase(m_clock, now, playing, reduceMotion());
    // The window's own ratio, which is the widget's: the widget would look
    // it up through its ancestors and the screen on every call.
    const qreal ratio = m_window ? m_window->devicePixelRatio() : devicePixelRatioF();
    // A picture that moved by less than a pixel (a still one under reduce
    // motion, or the slow one of no playback) is not worth a frame yet.
    const double moved = std::abs(animationTime() - m_paintedTime) * visualizer::fastestMotion(size(), playing) * ratio;
    if ((moved >= 1 || playing != m_paintedPlaying) && !presentDirectly(ratio))
        update();
}

bool AudioVisualizer::presentDirectly(qreal ratio)
{
    if (!m_framesDirectly)
        return false;
    // A native window made anew (the widget moved to another window) needs
    // a presenter of its own; one that cannot have one is asked once.
    const WId window = winId();
    if (window != m_presentedWindow) {
        m_presentedWindow = window;
        m_presenter = X11FramePresenter::create(*this);
    }
    if (!m_presenter)
        return false;
    m_presenter->present(composedFrame(ratio));
    return true;
}

bool AudioVisualizer::canBeSeen() const
{
    return isVisible() && m_topLevel && m_window && m_window->isExposed()
        && !(m_topLevel->windowState() & Qt::WindowMinimized);
}

int AudioVisualizer::wantedInterval() const
{
    const bool playing = m_player.playing();
    const double pixelsPerSecond = visualizer::fastestMotion(size(), playing) * devicePixelRatioF()
        * visualizer::animationRate(playing, reduceMotion());
    const double seconds
        = pixelsPerSecond > 0 ? std::clamp(1 / pixelsPerSecond, shortestTick, longestTick) : longestTick;
    return int(std::lround(seconds * 1000));
}

void AudioVisualizer::updateClock()
{
    if (!canBeSeen()) {
        m_timer.stop();
        return;
    }
    const int interval = wantedInterval();
    if (m_timer.isActive() && interval == m_tickMs)
        return;
    // Time out of sight is no stall: the phase goes on from where it stood.
    if (!m_timer.isActive())
        m_clock.lastTick = upTime();
    m_tickMs = interval;
    m_timer.start(m_tickMs, this);
}

void AudioVisualizer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_topLevel = window();
    m_window = m_topLevel->windowHandle();
    m_topLevel->installEventFilter(this);
    if (m_window)
        m_window->installEventFilter(this);
    updateClock();
}

void AudioVisualizer::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    if (m_topLevel)
        m_topLevel->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool AudioVisualizer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange)
        updateClock();
    return QWidget::eventFilter(watched, event);
}

void AudioVisualizer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateClock();
}

void AudioVisualizer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick(upTime());
    else
        QWidget::timerEvent(event);
}

void AudioVisualizer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    VisualizerPainter::draw(painter, QSizeF(size()), composedFrame(devicePixelRatioF()));
}

const QImage& AudioVisualizer::composedFrame(qreal ratio)
{
    m_paintedTime = animationTime();
    m_paintedPlaying = m_player.playing();
    QImage& frame = m_painter.render(QSizeF(size()), ratio, m_paintedTime, m_paintedPlaying);
    if (m_cornerRadius > 0) {
        auto* pixels = reinterpret_cast<QRgb*>(frame.bits());
        for (const OverlayPixel& over : frameOverlay(ratio))
            pixels[over.index] = sourceOver(over.colour, pixels[over.index]);
    }
    return frame;
}

const std::vector<AudioVisualizer::OverlayPixel>& AudioVisualizer::frameOverlay(qreal ratio)
{
    // The corners are covered afterwards rather than clipped away, and the
    // outline is drawn once: a rounded clip, or a stroke around the whole
    // picture, cuts each fill into so many short spans that the painting
    // engine hands them out to other threads, waking them 30 times a second
    // for a 74-point picture. The overlay covers what the antialiased clip
    // would have left out and holds the outline over the picture; it is
    // kept as the few pixels it touches, which alone are blended.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_overlaySize == pixels && m_overlayRatio == ratio)
        return m_overlay;
    QImage overlay(pixels, QImage::Format_ARGB32_Premultiplied);
    overlay.setDevicePixelRatio(ratio);
    overlay.fill(Qt::transparent);
    {
        QPainter painter(&overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF canvas(rect());
        QPainterPath corners;
        corners.setFillRule(Qt::OddEvenFill);
        corners.addRect(canvas);
        corners.addRoundedRect(canvas, m_cornerRadius, m_cornerRadius);
        painter.fillPath(corners, m_surround);
        painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(canvas.adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius - 0.5, m_cornerRadius - 0.5);
    }
    m_overlay.clear();
    const auto* overlayPixels = reinterpret_cast<const QRgb*>(overlay.constBits());
    for (qsizetype index = 0; index < qsizetype(pixels.width()) * pixels.height(); ++index) {
        if (qAlpha(overlayPixels[index]) > 0)
            m_overlay.push_back({ index, overlayPixels[index] });
    }
    m_overlaySize = pixels;
    m_overlayRatio = ratio;
    return m_overlay;
}

} // namespace lyrio
