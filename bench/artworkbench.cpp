// Normalising a 4000 × 3000 JPEG photo to a 1200 × 900 PNG, beside
// ImageMagick's `convert IN -resize 1200x1200 OUT.png` on the same file.
#include "online/imagenormaliser.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

#include <sys/resource.h>

namespace {

// A photo-like picture: smooth colour fields with fine noise, so the JPEG
// is as costly to decode as a real photograph.
QImage photoLikeImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const int r = int(127 + 100 * std::sin(x / 300.0)) + grain;
            const int g = int(127 + 100 * std::cos(y / 200.0)) + grain;
            const int b = int(127 + 100 * std::sin((x + y) / 500.0)) + grain;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

struct Photo {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("photo.jpg"));
    Photo() { photoLikeImage({ 4000, 3000 }).save(path, "jpeg", 90); }
};

const Photo& photo()
{
    static const Photo instance;
    return instance;
}

void normaliseWithLyrio(benchmark::State& state)
{
    const QString path = photo().path;
    for (auto _ : state) {
        const auto result = lyrio::normaliseImageFile(path);
        const auto* png = std::get_if<QByteArray>(&result);
        if (!png || QImage::fromData(*png).size() != QSize(1200, 900)) {
            state.SkipWithError("the normaliser did not give a 1200 × 900 PNG");
            break;
        }
        benchmark::DoNotOptimize(png->size());
    }
}
BENCHMARK(normaliseWithLyrio)->Unit(benchmark::kMillisecond)->UseRealTime();

double childCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void convertWithImageMagick(benchmark::State& state)
{
    // Debian's ImageMagick binary, ahead of any wrapper earlier on PATH.
    QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"), { QStringLiteral("/usr/bin") });
    if (convert.isEmpty())
        convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const QString out = QDir(photo().folder.path()).filePath(QStringLiteral("out.png"));
    const QStringList arguments { photo().path, QStringLiteral("-resize"), QStringLiteral("1200x1200"), out };
    // The CPU column counts this process only; the child's own CPU time is
    // reported beside it, which compares fairly on a busy machine.
    const double childCpuBefore = childCpuSeconds();
    for (auto _ : state) {
        if (QProcess::execute(convert, arguments) != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    state.counters["child_cpu_ms"]
        = benchmark::Counter(1000 * (childCpuSeconds() - childCpuBefore), benchmark::Counter::kAvgIterations);
    if (QImage(out).size() != QSize(1200, 900))
        state.SkipWithError("convert did not give a 1200 × 900 PNG");
}
BENCHMARK(convertWithImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
