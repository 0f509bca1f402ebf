#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace lyrio::visualizer {

// The visualiser's picture as plain values: where every bar, glow, light
// and wave point lies for a canvas size and an animation time T (seconds
// of animation). The widget only strokes and fills what these return.
// Sizes are in device-independent pixels, origin top left, y downwards.

// The animation clock after one tick. `phase` and the tick times are in
// seconds; a stall advances the phase by 0.1 s at most; paused or idle the
// motion runs at 12 %; under reduce motion the phase stands still while the
// tick time still moves on.
struct PhaseClock {
    double phase = 0;
    double lastTick = 0;
};
[[nodiscard]] PhaseClock advancePhase(PhaseClock clock, double now, bool playing, bool reduceMotion);

// T: the phase plus 0.035 per second of playback.
[[nodiscard]] double animationTime(double phase, double elapsed);
// How fast T runs, in seconds of animation per second: the phase's speed
// plus the playback position's share.
[[nodiscard]] double animationRate(bool playing, bool reduceMotion);
// The most that any point of the picture (a bar's end, the wave, a light,
// a glow's centre) moves per second of T, in device-independent pixels.
[[nodiscard]] double fastestMotion(QSizeF size, bool playing);

// A canvas under this width is a thumbnail: fewer bars and wave segments.
constexpr double thumbnailWidthLimit = 150;

struct Glow {
    QPointF centre;
    double radius = 0;
};
// The aurora's two glows, first and second.
[[nodiscard]] Glow firstGlow(QSizeF size, double t);
[[nodiscard]] Glow secondGlow(QSizeF size, double t);

struct Bar {
    QRectF bar; // grows up from the baseline
    QRectF reflection; // hangs down from the baseline
    double hue = 0; // 0…1
};
[[nodiscard]] int barCount(double width);
// Corner radius of every bar: half its width.
[[nodiscard]] std::vector<Bar> spectrumBars(QSizeF size, double t, bool playing);

[[nodiscard]] int waveSegments(double width);
[[nodiscard]] double waveLineWidth(double width);
// segments + 1 points, pinned to the baseline at both ends.
[[nodiscard]] QPolygonF wavePoints(QSizeF size, double t);

struct Light {
    QPointF centre;
    double diameter = 0;
    double hue = 0; // 0…1
};
constexpr int lightCount = 22;
[[nodiscard]] std::vector<Light> orbitingLights(QSizeF size, double t);

} // namespace lyrio::visualizer
