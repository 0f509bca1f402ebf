// Playback speed and memory:
//  - CPU time to play 5-minute MP3 and M4A files through the null output,
//    against `ffmpeg -i FILE -f s16le -y /dev/null` on the same files;
//  - start latency from activateTrack to the first buffer handed to the
//    output (null output, and the sound device when one is reachable);
//  - decode time of a 5-minute Ogg Vorbis file;
//  - resident memory while playing, for a short and a long file;
//  - the memory a second, joined player takes (gapless playback).
// The media files are generated with ffmpeg on first run.
#include "library/player.h"
#include "platform/decodingfileplayer.h"
#include "platform/memorysettingsstore.h"
#include "playback/playbackengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

using namespace lyrio;

namespace {

QString mediaFolder() { return QDir::currentPath() + QStringLiteral("/bench-media"); }

// A stereo 44.1 kHz music-like signal (two tones and some noise) of the given
// length, encoded as the extension says.
QString mediaFile(int seconds, const QString& extension)
{
    const QString path = mediaFolder() + QStringLiteral("/%1s.%2").arg(seconds).arg(extension);
    if (QFile::exists(path))
        return path;
    QDir().mkpath(mediaFolder());
    QStringList codec;
    if (extension == QLatin1String("mp3"))
        codec = {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    else if (extension == QLatin1String("wav"))
        codec = {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
    else if (extension == QLatin1String("m4a"))
        codec = {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("256k")};
    else
        codec = {QStringLiteral("-c:a"), QStringLiteral("libvorbis"), QStringLiteral("-q:a"), QStringLiteral("5")};
    const QString source = QStringLiteral(
                               "sine=f=220:d=%1:r=44100[a];sine=f=331:d=%1:r=44100[b];"
                               "anoisesrc=d=%1:a=0.05:r=44100[c];[a][b][c]amix=inputs=3,aformat=channel_layouts=stereo")
                               .arg(seconds);
    QProcess::execute(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                            QStringLiteral("error"), QStringLiteral("-y"),
                                                            QStringLiteral("-filter_complex"), source}
                                                    + codec + QStringList{path});
    return path;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Plays a file to its end through the null output, on this thread's loop.
void playToEnd(const QString& path, SampleTap tap = {})
{
    auto player = openNullAudioFilePlayer(QUrl::fromLocalFile(path), std::move(tap));
    QEventLoop loop;
    player->setFinishedHandler([&](AudioFilePlayer*, bool) { loop.quit(); });
    if (!player->play())
        return;
    loop.exec();
}

QString extensionOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? QStringLiteral("mp3") : QStringLiteral("m4a");
}

void playNullOutput(benchmark::State& state)
{
    const QString path = mediaFile(300, extensionOf(state));
    for (auto _ : state) {
        const double before = cpuSeconds(RUSAGE_SELF);
        playToEnd(path);
        state.SetIterationTime(cpuSeconds(RUSAGE_SELF) - before);
    }
    state.SetLabel(extensionOf(state).toStdString() + ", CPU seconds of the whole process");
}
BENCHMARK(playNullOutput)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ffmpegToDevNull(benchmark::State& state)
{
    const QString path = mediaFile(300, extensionOf(state));
    for (auto _ : state) {
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("quiet"),
                           QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                           QStringLiteral("-y"), QStringLiteral("/dev/null")});
        state.SetIterationTime(cpuSeconds(RUSAGE_CHILDREN) - before);
    }
    state.SetLabel(extensionOf(state).toStdString() + ", CPU seconds of the ffmpeg process");
}
BENCHMARK(ffmpegToDevNull)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// activateTrack → first samples handed to the output. Range 1: the sound
// device, where play() hands the first buffer to the sink before it returns
// and the start is complete when `playing` turns true.
void startLatency(benchmark::State& state)
{
    const bool device = state.range(1) == 1;
    const QString path = mediaFile(300, extensionOf(state));
    const Track track(QUrl::fromLocalFile(path), QStringLiteral("t"), unknownArtist, unknownAlbum, 300, nullptr);
    MemorySettingsStore settings;
    SettingsStore::setStandard(&settings);
    Player player(QUrl(), settings);
    std::atomic<bool> firstBlock = false;
    PlaybackEngine engine(player, [&](const QUrl& url) {
        return device ? openAudioFilePlayer(url)
                      : openNullAudioFilePlayer(url, [&](std::span<const qint16>) { firstBlock = true; });
    });
    for (auto _ : state) {
        firstBlock = false;
        const auto begin = std::chrono::steady_clock::now();
        player.activateTrack(track, {track});
        while (!(device ? player.playing() || !player.loading() : firstBlock.load()))
            QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (!player.playing()) {
            state.SkipWithError("no sound device");
            break;
        }
        player.stopPlayback();
    }
    state.SetLabel(extensionOf(state).toStdString() + (device ? ", sound device, until output started" : ", null output"));
    SettingsStore::setStandard(nullptr);
}
BENCHMARK(startLatency)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void decodeVorbisFile(benchmark::State& state)
{
    const QString path = mediaFile(300, QStringLiteral("ogg"));
    for (auto _ : state) {
        try {
            const QUrl decoded = decodeVorbis(QUrl::fromLocalFile(path), CancellationToken());
            state.PauseTiming();
            QFile::remove(decoded.toLocalFile());
            state.ResumeTiming();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}
BENCHMARK(decodeVorbisFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Resident memory growth while playing: the same for a 30-second and a
// 5-minute file when nothing accumulates with length.
void memoryWhilePlaying(benchmark::State& state)
{
    const QString path = mediaFile(int(state.range(0)), QStringLiteral("mp3"));
    playToEnd(path); // warm up allocators and libraries
    long growth = 0;
    for (auto _ : state) {
        const long before = residentKilobytes();
        std::atomic<long> peak = before;
        std::atomic<int> blocks = 0;
        playToEnd(path, [&](std::span<const qint16>) {
            if (++blocks % 64 == 0)
                peak = std::max(peak.load(), residentKilobytes());
        });
        growth = std::max(growth, peak.load() - before);
    }
    state.counters["rssGrowthKiB"] = double(growth);
    state.SetLabel(std::to_string(state.range(0)) + " s mp3");
}
BENCHMARK(memoryWhilePlaying)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

// Gapless playback keeps the next track's player open next to the current
// one for its last seconds: the extra heap and resident memory of that second
// player, joined to the first and with its buffer filled.
void secondTrackMemory(benchmark::State& state)
{
    const QString extension = state.range(0) == 0 ? QStringLiteral("wav")
        : state.range(0) == 1                     ? QStringLiteral("mp3")
                                                  : QStringLiteral("m4a");
    const QUrl url = QUrl::fromLocalFile(mediaFile(300, extension));
    const auto heapBytes = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks + info.hblkhd);
    };
    double heap = 0;
    double resident = 0;
    for (auto _ : state) {
        auto current = openNullAudioFilePlayer(url);
        QThread::msleep(200); // its decoder fills its buffer
        const double heapBefore = heapBytes();
        const long residentBefore = residentKilobytes();
        auto next = openNullAudioFilePlayer(url);
        if (!current->chainNext(*next)) {
            state.SkipWithError("the players did not join");
            break;
        }
        QThread::msleep(200);
        heap = std::max(heap, heapBytes() - heapBefore);
        resident = std::max(resident, double(residentKilobytes() - residentBefore) * 1024);
    }
    state.counters["heapKiB"] = heap / 1024;
    state.counters["rssKiB"] = resident / 1024;
    state.SetLabel(extension.toStdString() + ", second player open and joined");
}
BENCHMARK(secondTrackMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
