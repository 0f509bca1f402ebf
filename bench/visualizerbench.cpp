// One visualiser frame painted into an image the size of the canvas, as the
// window's backing store receives it: full screen and the bar's thumbnail.
#include "ui/audiovisualizer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void paintFrames(benchmark::State& state, QSize size)
{
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    lyrio::VisualizerPainter painter;
    double t = 0;
    for (auto _ : state) {
        QPainter p(&target);
        painter.paint(p, QSizeF(size), t, true);
        p.end();
        t += 1.0 / 30;
        benchmark::ClobberMemory();
    }
}

void BM_FullScreenFrame(benchmark::State& state)
{
    paintFrames(state, QSize(1920, 1080));
}
BENCHMARK(BM_FullScreenFrame)->Unit(benchmark::kMillisecond);

void BM_ThumbnailFrame(benchmark::State& state)
{
    paintFrames(state, QSize(74, 74));
}
BENCHMARK(BM_ThumbnailFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
