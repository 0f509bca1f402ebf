// Reading and verifying a ten-minute disc image (four tracks, BIN/CUE, made
// by tests/fixtures/make-disc-images.py) as the CD import does: every track
// read twice through paranoia (test and copy), summed with CRC32, the
// AccurateRip v1/v2 sums and the CTDB CRC; beside paranoia's own reading of
// the same image to one WAV (`cd-paranoia -d IMAGE 1-`). Then the whole
// import of the image: reading on one thread while the encoders (MP3) run on
// the background pool; "cores_busy" is its CPU time over its wall time.
// The machine may be shared: each benchmark also reports "cpu_ms", and the
// import "threads_wanting_cpu", how many of its threads on average were
// running or ready to run (sampled every 10 ms), which other programs do
// not change: 2 means the pipeline had work for both cores.
#include "cputime.h"

#include "cdimport/discrip.h"
#include "cdimport/discripimport.h"
#include "cdimport/discsource.h"
#include "library/player.h"
#include "platform/memorysettingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

using lyrio::bench::cpuSeconds;
using lyrio::bench::measureCpu;

struct Setup {
    QTemporaryDir folder;
    QString image = folder.path() + QStringLiteral("/bench.cue");

    Setup()
    {
        run(QStringLiteral(LYRIO_SOURCE_DIR "/tests/fixtures/make-disc-images.py"),
            { folder.path(), QStringLiteral("--minutes"), QStringLiteral("10") });
    }

    static void run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
            std::abort();
        }
    }
};

const Setup& setup()
{
    static const Setup instance;
    return instance;
}

void readAndVerify(benchmark::State& state)
{
    const Setup& s = setup();
    measureCpu(state, RUSAGE_SELF, [&] {
        lyrio::DiscSource source(s.image);
        benchmark::DoNotOptimize(lyrio::ripDisc(source, {}, {}, {}, {}));
    });
}

void paranoiaTool(benchmark::State& state)
{
    const Setup& s = setup();
    const QString output = s.folder.path() + QStringLiteral("/paranoia.wav");
    measureCpu(state, RUSAGE_CHILDREN, [&] {
        Setup::run(QStringLiteral("cd-paranoia"),
            { QStringLiteral("-q"), QStringLiteral("-d"), s.image, QStringLiteral("1-"), output });
        QFile::remove(output);
    });
}

// This process's threads running or ready to run, but the calling one.
int threadsWantingCpu()
{
    const QString self = QString::number(gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString& thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(thread) + QStringLiteral("/stat"));
        if (thread == self || !stat.open(QIODevice::ReadOnly))
            continue;
        // "tid (name) S …": the state follows the name, which may hold spaces.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size() && line.at(close + 2) == 'R')
            ++count;
    }
    return count;
}

void importImage(benchmark::State& state)
{
    const Setup& s = setup();
    double cpu = 0;
    double wall = 0;
    qint64 wanting = 0;
    qint64 samples = 0;
    for (auto _ : state) {
        QTemporaryDir root(s.folder.path() + QStringLiteral("/root-XXXXXX"));
        lyrio::MemorySettingsStore defaults;
        lyrio::Player player(QUrl::fromLocalFile(root.path()), defaults);
        lyrio::DiscRipImport import(player);
        lyrio::DiscRipRequest request;
        request.source = s.image;
        request.encoding = lyrio::CDEncoding::mp3;
        request.root = QUrl::fromLocalFile(root.path());
        request.accurateRip = QStringLiteral("http://127.0.0.1:9"); // refused at once: no network
        for (int n = 1; n <= 4; ++n)
            request.tracks.append(
                { n, QStringLiteral("Track %1").arg(n), QStringLiteral("Bench"), QStringLiteral("Bench") });
        QEventLoop loop;
        QObject::connect(&import, &lyrio::DiscRipImport::finished, &loop, &QEventLoop::quit);
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            wanting += threadsWantingCpu();
            ++samples;
        });
        sampler.start(10);
        const double cpuStart = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer timer;
        timer.start();
        import.start(request);
        loop.exec();
        wall += double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds(RUSAGE_SELF) - cpuStart;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / double(state.iterations()));
    state.counters["cores_busy"] = benchmark::Counter(cpu / wall);
    state.counters["threads_wanting_cpu"] = benchmark::Counter(double(wanting) / double(std::max<qint64>(samples, 1)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    };
    add("disc/read and verify (test and copy)", readAndVerify);
    add("tool/cd-paranoia 1-", paranoiaTool);
    add("disc/import to mp3", importImage);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
