/*
 * Pure functions that turn a canvas size and an animation time T into the visualiser's shapes.
 * Each tick, advancePhase moves a phase clock, and animationTime adds the playback position's
 * share to give T. The glows, spectrumBars, wavePoints and orbitingLights then place every element
 * at that T. animationRate and fastestMotion together bound how many pixels per second the picture
 * can move. Bar heights come from one of two envelopes, each built once and kept for the life of
 * the process.
 */
#include "ui/playback/visualizergeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lyrio::visualizer {

namespace {

// Caps the phase advance of a single tick, so a frame that arrives late does not jump the picture
// forward.
constexpr double maxStep = 0.1;
constexpr double idleSpeed = 0.12;
constexpr double positionRate = 0.035;
constexpr double pausedHeight = 0.36;
constexpr double tallestShare = 0.34;
constexpr double waveAmplitude = 0.055;

// Fractional part that stays in [0, 1) for negative inputs too: frac(-0.25) is 0.75. It wraps hues
// onto the colour wheel.
double frac(double x)
{
    return x - std::floor(x);
}

double baseline(QSizeF size)
{
    // Bars stand on this line, reflections hang from it and the wave is centred on it: 54 % of the
    // height, so 39.96 px on a 74 px thumbnail.
    return size.height() * 0.54;
}

std::vector<double> makeEnvelope(int count)
{
    std::vector<double> envelope;
    envelope.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // u runs from 0 at the first bar to 1 at the last. The exponent 0.28 flattens the arch, so
        // at u = 0.1, sin(π·0.1) = 0.309 becomes 0.72 of the tallest bar.
        const double u = double(i) / (count - 1);
        // sin(π) is a hair above zero in floating point; the ends must be 0.
        envelope.push_back(std::pow(std::max(std::sin(std::numbers::pi * u), 0.0), 0.28));
    }
    return envelope;
}

// How tall each bar may stand, from the middle of the spectrum out to its
// ends: it depends on the number of bars alone, of which there are two.
const std::vector<double>& envelope(double width)
{
    // Built on first use only; barCount(0) gives the thumbnail's 23 bars and barCount(150) the
    // large view's 54.
    static const std::vector<double> thumbnail = makeEnvelope(barCount(0));
    static const std::vector<double> large = makeEnvelope(barCount(thumbnailWidthLimit));
    return width < thumbnailWidthLimit ? thumbnail : large;
}

} // namespace

PhaseClock advancePhase(PhaseClock clock, double now, bool playing, bool reduceMotion)
{
    // The step is the time since the last tick, capped at 0.1 s; a 0.5 s stall while paused adds
    // 0.1 × 0.12 = 0.012. Under reduce motion lastTick still moves on, so the time skipped is not
    // added later.
    if (!reduceMotion)
        clock.phase += std::min(now - clock.lastTick, maxStep) * (playing ? 1.0 : idleSpeed);
    clock.lastTick = now;
    return clock;
}

double animationTime(double phase, double elapsed)
{
    return phase + elapsed * positionRate;
}

double animationRate(bool playing, bool reduceMotion)
{
    // Playing gives 1.035, paused gives 0.12, and playing under reduce motion gives only 0.035,
    // from the position's share.
    const double phaseRate = reduceMotion ? 0 : (playing ? 1.0 : idleSpeed);
    return phaseRate + (playing ? positionRate : 0);
}

double fastestMotion(QSizeF size, bool playing)
{
    const double w = size.width();
    const double h = size.height();
    // The derivatives' bounds, term by term, of the formulas below.
    const double levelRate = 0.42 / 2 * 2.1 + 0.26 / 2 * (3.7 + 0.7) + 0.12 / 2 * 6.3;
    const double bars = (playing ? 1.0 : pausedHeight) * tallestShare * h * levelRate;
    const double wave = waveAmplitude * h * 2.8;
    // The orbit is stretched 1.45 across, its radius is below 0.48·min(w, h), and its angular
    // speed is below 0.55.
    const double lights = 1.45 * (0.32 + 0.16) * std::min(w, h) * (0.35 + 0.2);
    // The second glow's components bound the first's: 0.093·w > 0.0704·w and 0.114·h > 0.044·h.
    const double glows = std::hypot(0.3 * 0.31 * w, 0.22 * 0.52 * h);
    return std::max({ bars, wave, lights, glows });
}

Glow firstGlow(QSizeF size, double t)
{
    const double w = size.width();
    const double h = size.height();
    // The first glow wanders up to 16 % of the width and 12 % of the height from the centre, with
    // a radius of 68 % of the longer side.
    return { { w * (0.5 + 0.16 * std::sin(0.44 * t)), h * (0.5 - 0.12 * std::cos(0.37 * t)) }, std::max(w, h) * 0.68 };
}

Glow secondGlow(QSizeF size, double t)
{
    const double w = size.width();
    const double h = size.height();
    return { { w * (0.5 + 0.3 * std::cos(0.31 * t)), h * (0.5 + 0.22 * std::sin(-0.52 * t)) },
        std::max(w, h) * 0.68 * 0.72 };
}

int barCount(double width)
{
    return width < thumbnailWidthLimit ? 23 : 54;
}

std::vector<Bar> spectrumBars(QSizeF size, double t, bool playing)
{
    const double w = size.width();
    const int n = barCount(w);
    // Bars fill the middle 86 % of the width. On a 74 px thumbnail, step is 2.767, gap is
    // min(max(0.664, 2), 1.328) = 1.328, and each bar is 1.439 wide: the 2 px floor on the gap
    // gives way to 48 % of the step.
    const double span = w * 0.86;
    const double step = span / n;
    const double left = (w - span) / 2;
    const double y0 = baseline(size);
    const double tallest = size.height() * tallestShare;
    const double gap = std::min(std::max(step * 0.24, 2.0), step * 0.48);
    const double b = step - gap;
    const double f = playing ? 1.0 : pausedHeight;
    const std::vector<double>& heights = envelope(w);

    std::vector<Bar> bars;
    bars.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double u = double(i) / (n - 1);
        const double a = std::sin(2.1 * t + 7 * u);
        const double c = std::sin(std::sin(0.7 * t) + 3.7 * t - 19 * u);
        const double d = std::sin(6.3 * t + 41 * u);
        const double e = heights[std::size_t(i)];
        // Three travelling sines at different speeds and spatial frequencies keep level between
        // 0.2 and 1.0.
        const double level = 0.2 + 0.42 * (a / 2 + 0.5) + 0.26 * (c / 2 + 0.5) + 0.12 * (d / 2 + 0.5);
        // At least 2 px tall, so a bar at an envelope end of 0 still shows.
        const double h = std::max(f * e * tallest * level, 2.0);
        const double x = left + step * i;
        // The reflection is 62 % of the bar's height. Hues spread over 0.48 of the wheel across
        // the bars and drift by 0.025 per unit of T.
        bars.push_back({ QRectF(x, y0 - h, b, h), QRectF(x, y0, b, h * 0.62), frac(0.025 * t + 0.48 * i / n) });
    }
    return bars;
}

int waveSegments(double width)
{
    return width < thumbnailWidthLimit ? 64 : 180;
}

double waveLineWidth(double width)
{
    // Thumbnails get a hairline. Otherwise the line is width/650, at least 1.2: a 1300 px canvas
    // gives 2.
    return width < thumbnailWidthLimit ? 0.65 : std::max(width / 650, 1.2);
}

QPolygonF wavePoints(QSizeF size, double t)
{
    const int m = waveSegments(size.width());
    const double y0 = baseline(size);
    const double amplitude = size.height() * waveAmplitude;
    QPolygonF points;
    points.reserve(m + 1);
    for (int j = 0; j <= m; ++j) {
        const double x = double(j) / m;
        // sin(−πx) is 0 at both ends and −1 midway, so a travelling sine of 28 radians across the
        // width swells in the middle.
        points.append(
            { size.width() * x, y0 + std::sin(-std::numbers::pi * x) * amplitude * std::sin(2.8 * t + 28 * x) });
    }
    return points;
}

std::vector<Light> orbitingLights(QSizeF size, double t)
{
    const double w = size.width();
    const double h = size.height();
    const double m = std::min(w, h);
    // Lights shrink on canvases whose shorter side is under 380 px and never grow past full size.
    const double scale = std::min(m / 380, 1.0);
    std::vector<Light> lights;
    lights.reserve(lightCount);
    for (int i = 0; i < lightCount; ++i) {
        // Multiples of 1.618 spread the lights unevenly. At i = 1, the radius is m·0.178, the
        // diameter 3.618·scale, the angular speed 0.418 and the hue 0.618.
        const double k = 1.618 * i;
        const double r = m * (std::fmod(k, 0.32) + 0.16);
        const double s = scale * (std::fmod(k, 5.5) + 2);
        const double theta = 4 * k + t * (std::fmod(k, 0.35) + 0.2);
        // The ellipse is 1.45 times wider than tall; y is subtracted, so a rising theta turns the
        // light anticlockwise on screen.
        lights.push_back({ { w / 2 + 1.45 * r * std::cos(theta), h / 2 - r * std::sin(theta) }, s, frac(k) });
    }
    return lights;
}

} // namespace lyrio::visualizer
