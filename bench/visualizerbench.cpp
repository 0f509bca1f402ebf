// One visualiser frame painted into an image the size of the canvas, as the
// window's backing store receives it: full screen and the bar's thumbnail;
// and one frame of the playback bar's thumbnail as the window paints it
// (rounded corners, the widget's own repaint). All in the process's CPU
// time: a painter may hand the rows of a large fill out to other threads.
// Linked with the program's allocator, which places the full screen's
// frame buffers as the program does.
#include "library/player.h"
#include "platform/memorysettingsstore.h"
#include "ui/playback/audiovisualizer.h"
#include "ui/playback/visualizerthumbnail.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void paintFrames(benchmark::State& state, QSize size)
{
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    lyrio::VisualizerPainter painter;
    double t = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        QPainter p(&target);
        painter.paint(p, QSizeF(size), t, true);
        p.end();
        t += 1.0 / 30;
        state.SetIterationTime(processSeconds() - start);
    }
}

void BM_FullScreenFrame(benchmark::State& state)
{
    paintFrames(state, QSize(1920, 1080));
}
BENCHMARK(BM_FullScreenFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ThumbnailFrame(benchmark::State& state)
{
    paintFrames(state, QSize(74, 74));
}
BENCHMARK(BM_ThumbnailFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ThumbnailWidgetFrame(benchmark::State& state)
{
    lyrio::MemorySettingsStore defaults;
    lyrio::Player player(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults);
    // Playing: the bars stand at their full height.
    player.setPlaying(true);
    lyrio::VisualizerThumbnail thumbnail(player);
    thumbnail.show();
    QApplication::processEvents();
    lyrio::AudioVisualizer& visualizer = *thumbnail.visualizer();
    double now = lyrio::upTime();
    for (auto _ : state) {
        const double start = processSeconds();
        now += 1.0 / 30;
        visualizer.tick(now);
        visualizer.repaint();
        state.SetIterationTime(processSeconds() - start);
    }
}
BENCHMARK(BM_ThumbnailWidgetFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
