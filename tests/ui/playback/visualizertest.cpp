/*
 * Tests the visualiser in three layers. The free functions of `visualizer` are checked with worked
 * numbers: bar and wave counts by width, where bars, wave, lights and glows sit, how the phase
 * clock advances and caps a stall, and that fastestMotion bounds every point's real speed.
 * VisualizerPainter's frame is compared channel by channel with a reference that QPainter draws
 * shape by shape, including when one painter is kept across frames. AudioVisualizer,
 * VisualizerWindow and the playback bar's thumbnail are then driven as widgets through a fixture
 * that wires a RecordingPlayback and one track into the player.
 */
#include "eventcounter.h"
#include "uitestsupport.h"

#include "platform/motionpreference.h"
#include "ui/playback/audiovisualizer.h"
#include "ui/playback/playbackbar.h"
#include "ui/playback/visualizergeometry.h"
#include "ui/playback/visualizerthumbnail.h"
#include "ui/playback/visualizerwindow.h"
#include "ui/state/librarystate.h"
#include "waitfor.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lyrio::test {
namespace {

using namespace lyrio::visualizer;

// Below a width of 150 the thumbnail sizes apply: 23 bars, 64 wave segments and a 0.65 line. From
// 150 there are 54 bars and 180 segments, with a 1.2 line at 400 and 1920 / 650 ≈ 2.95 at
// full-screen width. wavePoints returns one point more than it has segments.
TEST(VisualizerGeometry, ThumbnailsDrawFewerBarsAndAThinnerWave)
{
    const struct {
        double width;
        int bars, segments;
        double line;
    } cases[] = {
        { 74, 23, 64, 0.65 },
        { 149.9, 23, 64, 0.65 },
        { 150, 54, 180, 1.2 },
        { 400, 54, 180, 1.2 },
        { 1920, 54, 180, 1920.0 / 650 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(barCount(c.width), c.bars) << c.width;
        EXPECT_EQ(waveSegments(c.width), c.segments) << c.width;
        EXPECT_DOUBLE_EQ(waveLineWidth(c.width), c.line) << c.width;
        const QSizeF size(c.width, c.width * 0.6);
        EXPECT_EQ(spectrumBars(size, 1.5, true).size(), std::size_t(c.bars));
        EXPECT_EQ(wavePoints(size, 1.5).size(), c.segments + 1);
    }
}

TEST(VisualizerGeometry, BarsSpanTheMiddleAndStandOnTheBaseline)
{
    const QSizeF size(1000, 500);
    const auto bars = spectrumBars(size, 2.0, true);
    // Bars fill 70 to 930 of the 1000 width, 860 pixels. Each step is 860 / 54 ≈ 15.93; the gap is
    // step·0.24 ≈ 3.82, kept between 2 and step·0.48 ≈ 7.64, which leaves bars about 12.10 wide.
    const double step = 860.0 / 54;
    const double gap = std::min(std::max(step * 0.24, 2.0), step * 0.48);
    // The first bar starts at 70 and the last ends one gap short of 930, so every bar is followed
    // by its gap.
    EXPECT_DOUBLE_EQ(bars.front().bar.left(), 70);
    EXPECT_NEAR(bars.back().bar.right(), 930 - gap, 1e-9);
    for (const Bar& bar : bars) {
        // Bars stand on the baseline at 0.54 of the height (270), and each reflection hangs below
        // it at 0.62 of its bar's height; heights run from the 2-point floor to 0.34·500 = 170.
        EXPECT_NEAR(bar.bar.bottom(), 270, 1e-9);
        EXPECT_NEAR(bar.reflection.top(), 270, 1e-9);
        EXPECT_NEAR(bar.reflection.height(), bar.bar.height() * 0.62, 1e-9);
        EXPECT_NEAR(bar.bar.width(), step - gap, 1e-9);
        EXPECT_GE(bar.bar.height(), 2);
        EXPECT_LE(bar.bar.height(), 500 * 0.34 + 1e-9);
    }
    // The envelope is zero at both ends: the end bars keep their 2-point floor.
    EXPECT_DOUBLE_EQ(bars.front().bar.height(), 2);
    EXPECT_DOUBLE_EQ(bars.back().bar.height(), 2);

    // Paused, the bars stand at 36 % of their playing height (above the floor).
    const auto paused = spectrumBars(size, 2.0, false);
    // End bars, and any paused bar that sits on the floor, are skipped, since 36 % of their height
    // would fall below 2.
    for (std::size_t i = 1; i + 1 < bars.size(); ++i) {
        if (paused[i].bar.height() > 2) {
            EXPECT_NEAR(paused[i].bar.height(), bars[i].bar.height() * 0.36, 1e-9) << i;
        }
    }
}

TEST(VisualizerGeometry, WaveIsPinnedToTheBaselineAtBothEnds)
{
    const QSizeF size(74, 74);
    // At each of these times the wave starts and ends on the baseline 74·0.54 = 39.96 and never
    // strays more than 74·0.055 ≈ 4.07 from it.
    for (const double t : { 0.0, 0.4, 7.3 }) {
        const QPolygonF wave = wavePoints(size, t);
        EXPECT_DOUBLE_EQ(wave.first().x(), 0);
        EXPECT_DOUBLE_EQ(wave.last().x(), 74);
        EXPECT_NEAR(wave.first().y(), 74 * 0.54, 1e-9);
        EXPECT_NEAR(wave.last().y(), 74 * 0.54, 1e-9);
        for (const QPointF& point : wave)
            EXPECT_LE(std::abs(point.y() - 74 * 0.54), 74 * 0.055 + 1e-9);
    }
}

TEST(VisualizerGeometry, LightsOrbitOnWideEllipses)
{
    // On 800 × 600 the centre is (400, 300), and orbits are 1.45 times wider than tall. Light 0 at
    // t = 0 lies on the horizontal axis at 400 + 1.45·96 = 539.2. Light 1 at t = 10 has radius
    // 106.8 and angle 6.472 + 10·0.418 = 10.652 radians; y is subtracted, so a positive sine moves
    // it up.
    const struct {
        int index;
        double t, x, y, diameter, hue;
    } cases[] = {
        { 0, 0, 400 + 1.45 * 96, 300, 2, 0 },
        { 1, 0, 552.11, 279.95, 3.618, 0.618 },
        { 1, 10, 400 + 1.45 * 106.8 * std::cos(6.472 + 10 * 0.418), 300 - 106.8 * std::sin(6.472 + 10 * 0.418), 3.618,
            0.618 },
    };
    for (const auto& c : cases) {
        const auto lights = orbitingLights(QSizeF(800, 600), c.t);
        ASSERT_EQ(lights.size(), std::size_t(lightCount));
        const Light& light = lights[std::size_t(c.index)];
        EXPECT_NEAR(light.centre.x(), c.x, 0.01) << c.index << " at " << c.t;
        EXPECT_NEAR(light.centre.y(), c.y, 0.01) << c.index << " at " << c.t;
        EXPECT_NEAR(light.diameter, c.diameter, 1e-9);
        EXPECT_NEAR(light.hue, c.hue, 1e-9);
    }
    // Small canvases scale the lights down with them.
    EXPECT_NEAR(orbitingLights(QSizeF(74, 74), 0)[0].diameter, 2 * 74.0 / 380, 1e-9);
}

TEST(VisualizerGeometry, AuroraGlowsDriftAroundTheCentre)
{
    // On 1000 × 500 the first glow starts at the horizontal centre, 0.38 of the height down (190),
    // with radius 680; the second starts at (800, 250) with 0.72 of that radius, 489.6.
    const Glow first = firstGlow(QSizeF(1000, 500), 0);
    EXPECT_NEAR(first.centre.x(), 500, 1e-9);
    EXPECT_NEAR(first.centre.y(), 500 * 0.38, 1e-9);
    EXPECT_DOUBLE_EQ(first.radius, 680);
    const Glow second = secondGlow(QSizeF(1000, 500), 0);
    EXPECT_NEAR(second.centre.x(), 800, 1e-9);
    EXPECT_NEAR(second.centre.y(), 250, 1e-9);
    EXPECT_DOUBLE_EQ(second.radius, 680 * 0.72);
}

TEST(VisualizerGeometry, PhaseAdvancesWithTheClockWithinItsCap)
{
    const struct {
        const char* name;
        double now;
        bool playing, reduceMotion;
        double phase;
    } cases[] = {
        { "playing", 10.05, true, false, 1.05 },
        { "paused", 10.05, false, false, 1.006 },
        { "stalled while playing", 25, true, false, 1.1 },
        { "stalled while paused", 25, false, false, 1.012 },
        { "reduce motion", 10.05, true, true, 1 },
    };
    for (const auto& c : cases) {
        // From phase 1 at tick 10, 0.05 s of play adds 0.05 and 0.05 s paused adds 0.12·0.05 =
        // 0.006. A 15-second stall counts as 0.1 s, adding 0.1 playing or 0.012 paused; reduce
        // motion holds the phase. lastTick takes the new time in every case.
        const PhaseClock next = advancePhase({ 1, 10 }, c.now, c.playing, c.reduceMotion);
        EXPECT_NEAR(next.phase, c.phase, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(next.lastTick, c.now) << c.name;
    }
    // animationTime adds 0.035 per second of position to the phase: 2 + 100·0.035 = 5.5.
    EXPECT_DOUBLE_EQ(animationTime(2, 100), 5.5);
}

// Every point of the picture moves no faster than the bound says, which is
// close to what the fastest of them really does.
TEST(VisualizerGeometry, FastestMotionBoundsEveryPointOfThePicture)
{
    // Speeds are finite differences over 1e-5 s, sampled every 0.037 s for a minute. The 0.1 %
    // allowance covers the difference quotient's error; the 0.6 floor keeps the bound from being
    // far too loose.
    constexpr double dt = 1e-5;
    // Points are compared by index, so each call must return the same shapes in the same order; a
    // bar's top and its reflection's bottom are the edges that move with its height.
    const auto points = [](QSizeF size, double t, bool playing) {
        std::vector<QPointF> all;
        for (const Bar& bar : spectrumBars(size, t, playing)) {
            all.push_back(bar.bar.topLeft());
            all.push_back(bar.reflection.bottomLeft());
        }
        for (const QPointF& point : wavePoints(size, t))
            all.push_back(point);
        for (const Light& light : orbitingLights(size, t))
            all.push_back(light.centre);
        all.push_back(firstGlow(size, t).centre);
        all.push_back(secondGlow(size, t).centre);
        return all;
    };
    for (const QSizeF size : { QSizeF(74, 74), QSizeF(1920, 1080), QSizeF(300, 120) }) {
        for (const bool playing : { true, false }) {
            double fastest = 0;
            for (double t = 0; t < 60; t += 0.037) {
                const auto before = points(size, t, playing);
                const auto after = points(size, t + dt, playing);
                for (std::size_t i = 0; i < before.size(); ++i)
                    fastest = std::max(fastest, QLineF(before[i], after[i]).length() / dt);
            }
            const double bound = fastestMotion(size, playing);
            EXPECT_LE(fastest, bound * 1.001) << size.width() << " playing " << playing;
            EXPECT_GE(fastest, bound * 0.6) << size.width() << " playing " << playing;
        }
    }
}

TEST(VisualizerGeometry, AnimationRunsAtThePhasesSpeedPlusThePositionsShare)
{
    const struct {
        bool playing, reduceMotion;
        double rate;
    } cases[] = { { true, false, 1.035 }, { false, false, 0.12 }, { true, true, 0.035 }, { false, true, 0 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(animationRate(c.playing, c.reduceMotion), c.rate) << c.playing << c.reduceMotion;
}

// How far apart two pictures of one size are, per colour channel, of 255:
// the largest difference anywhere and the mean over every pixel.
struct ChannelDifferences {
    int largest = 0;
    double mean = 0;
};

// Alpha is ignored; only red, green and blue count. Both images must be the same size, since b is
// read at a's coordinates, and the mean divides by three channels per pixel.
ChannelDifferences channelDifferences(const QImage& one, const QImage& other)
{
    const QImage a = one.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    ChannelDifferences result;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int difference :
                { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) }) {
                result.largest = std::max(result.largest, difference);
                sum += difference;
            }
        }
    }
    result.mean = sum / (3.0 * a.width() * a.height());
    return result;
}

// A MotionPreference whose answer a test can flip between ticks; it is installed with setStandard
// and lives on the test's stack.
struct FixedMotion : MotionPreference {
    bool reduceMotion() const override { return reduce; }
    bool reduce = false;
};

class VisualizerTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        player().setPlaybackControl(&playback);
        player().setLibrary({ track });
    }
    void TearDown() override
    {
        // Clears the standard preference, as a test's FixedMotion no longer exists once the test
        // returns.
        MotionPreference::setStandard(nullptr);
        UiFixture::TearDown();
    }

    RecordingPlayback playback;
    Track track = makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("Alpha"));
};

TEST_F(VisualizerTest, ReduceMotionHoldsThePhaseAndOnlyThePositionMoves)
{
    FixedMotion motion;
    motion.reduce = true;
    MotionPreference::setStandard(&motion);
    AudioVisualizer view(player());
    player().setPlaying(true);
    const double start = upTime();
    // Under reduce motion the ticks leave the phase at 0; only the position moves the time, 10
    // s·0.035 = 0.35.
    view.tick(start + 0.05);
    view.tick(start + 0.1);
    EXPECT_EQ(view.phase(), 0);
    player().progress().setElapsed(10);
    EXPECT_NEAR(view.animationTime(), 0.35, 1e-12);

    motion.reduce = false;
    // Clearing the flag on the same preference object takes effect at the next tick.
    view.tick(start + 0.2);
    EXPECT_GT(view.phase(), 0);
}

TEST_F(VisualizerTest, RoundedThumbnailLooksAsThePictureClippedToItsCorners)
{
    FixedMotion motion;
    motion.reduce = true;
    MotionPreference::setStandard(&motion);
    const QColor surround = QColor::fromRgbF(0.98f, 0.985f, 0.99f);
    constexpr qreal radius = 10;
    AudioVisualizer view(player());
    view.resize(74, 74);
    view.setCornerRadius(radius, surround);
    const QImage drawn = view.grab().toImage();

    // The reference fills the surround, clips the picture, paused at time 0, to the rounded
    // rectangle, then strokes a one-pixel white rim of alpha 31 half a pixel inside the edge so
    // the whole stroke lands in the canvas.
    QImage expected(74, 74, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF canvas(expected.rect());
        painter.fillRect(canvas, surround);
        QPainterPath clip;
        clip.addRoundedRect(canvas, radius, radius);
        painter.setClipPath(clip);
        VisualizerPainter picture;
        picture.paint(painter, canvas.size(), 0, false);
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(canvas.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    // Covering the corners blends their antialiased edge a few levels apart
    // from what clipping does; nowhere more.
    EXPECT_LE(channelDifferences(drawn, expected).largest, 8);
    // The corner pixel lies outside the rounded rectangle and its rim, so it must be exactly the
    // surround.
    EXPECT_EQ(drawn.pixel(0, 0), surround.rgb());
}

// The picture as a painter draws it, layer by layer, every shape rasterised
// by the painter itself.
QImage paintedLayerByLayer(QSizeF size, double t, bool playing)
{
    // Screen composition starts after the background and aurora, so bars, wave and lights brighten
    // what lies beneath. A corner radius of half a bar's width gives pill ends; each bar is drawn
    // at alpha 0.82 and its reflection at 0.28, in the bar's hue.
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    VisualizerPainter::drawBackground(painter, size);
    VisualizerPainter::drawAurora(painter, size, t);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setPen(Qt::NoPen);
    for (const Bar& bar : spectrumBars(size, t, playing)) {
        const qreal radius = bar.bar.width() / 2;
        painter.setBrush(QColor::fromHsvF(float(bar.hue), 0.82F, 1.0F, 0.82F));
        painter.drawRoundedRect(bar.bar, radius, radius);
        painter.setBrush(QColor::fromHsvF(float(bar.hue), 0.82F, 1.0F, 0.28F));
        painter.drawRoundedRect(bar.reflection, radius, radius);
    }
    // The wave's outline, filled: a painter draws a pen under one pixel
    // wide as a hairline, whatever its width.
    QPainterPath wave;
    wave.addPolygon(wavePoints(size, t));
    QPainterPathStroker stroker;
    stroker.setWidth(waveLineWidth(size.width()));
    stroker.setJoinStyle(Qt::MiterJoin);
    painter.fillPath(stroker.createStroke(wave), QColor::fromRgbF(0.66F, 0.94F, 1.0F, 0.72F));
    for (const Light& light : orbitingLights(size, t)) {
        painter.setBrush(QColor::fromHsvF(float(light.hue), 0.65F, 1.0F, 0.5F));
        painter.drawEllipse(light.centre, light.diameter / 2, light.diameter / 2);
    }
    return image;
}

// The visualiser blends its bars, lights and wave into its frame itself
// and, on large canvases, draws its gradients small and in bands of rows:
// the picture is the one a painter draws shape by shape. Only the edges of
// large rounded ends, which the painter flattens into straight pieces,
// differ by more than a few levels.
TEST(VisualizerPainter, ThePictureIsThePaintersPicture)
{
    struct Case {
        QSizeF size;
        int largest;
    };
    // The large canvas allows 32 levels at its flattened large ends; at both sizes the mean stays
    // within half a level.
    for (const Case& canvas : { Case { { 74, 74 }, 10 }, Case { { 960, 540 }, 32 } }) {
        for (const bool playing : { true, false }) {
            for (const double t : { 0.0, 1.7, 123.4 }) {
                QImage frame(canvas.size.toSize(), QImage::Format_ARGB32_Premultiplied);
                {
                    QPainter painter(&frame);
                    VisualizerPainter picture;
                    picture.paint(painter, canvas.size, t, playing);
                }
                const QImage reference = paintedLayerByLayer(canvas.size, t, playing);
                const ChannelDifferences differences = channelDifferences(frame, reference);
                EXPECT_LE(differences.largest, canvas.largest) << canvas.size.width() << " wide at " << t;
                EXPECT_LE(differences.mean, 0.5) << canvas.size.width() << " wide at " << t;
            }
        }
    }
}

// Kept from frame to frame, as the thumbnail keeps it, the painter draws its
// backdrop anew only once the glows have moved by a pixel: each frame is
// still that frame's picture, to a level or two of the glows' gradients.
TEST(VisualizerPainter, APainterKeptFromFrameToFrameDrawsEachFramesPicture)
{
    const QSizeF size(74, 74);
    VisualizerPainter picture;
    int largest = 0;
    // One painter draws 150 frames, 1/30 s apart from t = 40, so whatever it keeps between calls
    // is reused; the worst frame may be 12 levels off, each frame's mean at most one.
    for (int tick = 0; tick < 150; ++tick) {
        const double t = 40 + tick / 30.0;
        QImage frame(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&frame);
            picture.paint(painter, size, t, true);
        }
        const ChannelDifferences differences = channelDifferences(frame, paintedLayerByLayer(size, t, true));
        largest = std::max(largest, differences.largest);
        EXPECT_LE(differences.mean, 1.0) << "at " << t;
    }
    EXPECT_LE(largest, 12);
}

TEST_F(VisualizerTest, ClockRunsOnlyWhileShown)
{
    // Constructing the view does not start the clock; showing it does, the phase then advances on
    // its own, and hiding stops it.
    AudioVisualizer view(player());
    EXPECT_FALSE(view.clockRunning());
    view.resize(74, 74);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.clockRunning());
    EXPECT_TRUE(waitFor([&] { return view.phase() > 0; }));
    view.hide();
    EXPECT_FALSE(view.clockRunning());
}

// Minimised, the window shows nothing: the clock stands, and on the way
// back the phase goes on from where it stood, with no stall to make up.
TEST_F(VisualizerTest, ClockStandsWhileTheWindowIsMinimisedAndGoesOnWithoutAJump)
{
    QWidget window;
    auto* view = new AudioVisualizer(player(), &window);
    view->setGeometry(0, 0, 74, 74);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(view->clockRunning());

    window.showMinimized();
    // Minimising stops the clock without hiding the widget. After restoring, lastTick is no
    // earlier than the restore time, so the minimised span is not counted; the phase may gain at
    // most 0.12·0.1 = 0.012, a paused clock's capped step.
    EXPECT_TRUE(waitFor([&] { return !view->clockRunning(); }));
    const double phase = view->phase();
    const double restored = upTime();
    window.showNormal();
    EXPECT_TRUE(waitFor([&] { return view->clockRunning(); }));
    EXPECT_GE(view->lastTick(), restored);
    EXPECT_LE(view->phase() - phase, 0.12 * 0.1);
}

// The clock ticks as often as the picture moves a pixel, 30 times a second
// at most and 12 at least.
TEST_F(VisualizerTest, ClockPaceFollowsHowFastThePictureMoves)
{
    FixedMotion motion;
    MotionPreference::setStandard(&motion);
    AudioVisualizer view(player());
    // Intervals are in milliseconds: 33 and 83 ms are the 30 and 12 ticks a second, and 56 ms lies
    // between them.
    const struct {
        const char* name;
        QSize size;
        bool playing, reduce;
        int interval;
    } cases[] = {
        { "thumbnail, playing", { 74, 74 }, true, false, 33 },
        { "thumbnail, paused", { 74, 74 }, false, false, 83 },
        { "full screen, paused", { 1920, 1080 }, false, false, 33 },
        { "full screen, playing under reduce motion", { 1920, 1080 }, true, true, 56 },
        { "thumbnail, playing under reduce motion", { 74, 74 }, true, true, 83 },
    };
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const auto& c : cases) {
        motion.reduce = c.reduce;
        view.resize(c.size);
        // Setting the opposite state first makes each case end with a change of playing state,
        // whatever the previous case left.
        player().setPlaying(!c.playing);
        player().setPlaying(c.playing);
        EXPECT_TRUE(view.clockRunning()) << c.name;
        EXPECT_EQ(view.tickInterval(), c.interval) << c.name;
    }
}

// A tick repaints once the picture has moved by a device pixel, not before.
TEST_F(VisualizerTest, ATickRepaintsOnlyAPictureThatMovedAPixel)
{
    FixedMotion motion;
    motion.reduce = true; // only the position moves the picture
    MotionPreference::setStandard(&motion);
    AudioVisualizer view(player());
    view.resize(74, 74);
    int paints = 0;
    EventCounter counter(QEvent::Paint, paints);
    view.installEventFilter(&counter);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(waitFor([&] { return paints > 0; }));

    // Paused, the thumbnail's fastest point moves 28.3 pixels per second of
    // animation, and the position 0.035 per second of playback.
    const double pixelsPerSecond = fastestMotion(QSizeF(74, 74), false) * 0.035;
    const struct {
        double pixels;
        int paints;
    } cases[] = { { 0.5, 0 }, { 0.9, 0 }, { 1.1, 1 }, { 0.2, 0 } };
    // Each case sets the position so the picture has moved c.pixels since the last repainted
    // position: 0.5 and 0.9 pixels bring no paint, 1.1 brings one, and 0.2 more from that new
    // position none again.
    double painted = 0;
    for (const auto& c : cases) {
        paints = 0;
        const double elapsed = painted + c.pixels / pixelsPerSecond;
        player().progress().setElapsed(elapsed);
        view.tick(upTime());
        // Posted events and any paint they cause are delivered here, so a repaint from the tick is
        // counted before the check.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(paints, c.paints) << c.pixels;
        if (paints > 0)
            painted = elapsed;
    }
}

TEST_F(VisualizerTest, EscapeCancelAndCloseEachDismissOnce)
{
    // Way 0 presses Escape, 1 calls cancelOperation, 2 closes the window. Each dismisses once; a
    // further close and Escape on the hidden window do not call onDismiss again. The window covers
    // the whole primary screen, frameless and on top.
    for (const int way : { 0, 1, 2 }) {
        VisualizerWindow window(QGuiApplication::primaryScreen(), player());
        int dismissed = 0;
        window.onDismiss = [&] { ++dismissed; };
        window.present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        if (way == 0)
            QTest::keyClick(&window, Qt::Key_Escape);
        else if (way == 1)
            window.cancelOperation();
        else
            window.close();
        EXPECT_FALSE(window.isVisible()) << way;
        EXPECT_EQ(dismissed, 1) << way;
        window.close();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(dismissed, 1) << way;
    }
}

TEST_F(VisualizerTest, OtherKeysDoNothingAndSpaceTogglesTheCurrentTrack)
{
    VisualizerWindow window(QGuiApplication::primaryScreen(), player());
    int dismissed = 0;
    window.onDismiss = [&] { ++dismissed; };
    window.present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_A);
    QTest::keyClick(&window, Qt::Key_Space); // nothing current: not taken
    EXPECT_TRUE(playback.calls.isEmpty());

    player().setCurrent(track);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(playback.calls, QStringList { QStringLiteral("toggleCurrent") });
    // A held space: the keyPress toggles once more, while the auto-repeated press that follows
    // does not, leaving two calls.
    QTest::keyPress(&window, Qt::Key_Space, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(&window, &repeat);
    EXPECT_EQ(playback.calls.size(), 2);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dismissed, 0);
}

TEST_F(VisualizerTest, ThumbnailOpensTheFullScreenVisualiserAndEscapeReturns)
{
    // The thumbnail in a PlaybackBar runs its clock while shown and names itself for accessibility
    // and tooltips. A click opens a VisualizerWindow covering the bar's screen; Escape clears the
    // bar's window pointer and activation returns to the main window.
    LibraryState state(player(), windowSettings);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new PlaybackBar(state, &window);
    layout->addWidget(bar);
    window.resize(880, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(bar->thumbnail()->accessibleName(), QStringLiteral("Open Full-Screen Visualiser"));
    EXPECT_EQ(bar->thumbnail()->toolTip(), QStringLiteral("Open Full-Screen Visualiser"));
    EXPECT_TRUE(bar->thumbnail()->visualizer()->clockRunning());

    QTest::mouseClick(bar->thumbnail(), Qt::LeftButton);
    VisualizerWindow* full = bar->visualizerWindow();
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(full));
    EXPECT_EQ(full->geometry(), window.screen()->geometry());

    QTest::keyClick(full, Qt::Key_Escape);
    EXPECT_EQ(bar->visualizerWindow(), nullptr);
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
}

} // namespace
} // namespace lyrio::test
