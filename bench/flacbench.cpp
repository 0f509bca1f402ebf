// FLAC files, which the library takes when the user asks for them.
//  - read/: Track::read over 2,000 tagged FLAC files with an embedded cover
//    (warm cache) against a bare TagLib loop reading the same fields (title,
//    artist, album, first picture, duration).
//  - decode/: the player's decoding of a five-minute FLAC (FFmpeg, float,
//    then rounded to 16 bits as the output gets it) against `ffmpeg -f null`
//    on the same file, whose time includes starting its process.
// Besides wall time each reports "cpu_ms": CPU time per iteration, ours in
// this process, the tool's in its child process.
#include "benchsupport.h"
#include "cputime.h"

#include "model/track.h"
#include "platform/ffmpegdecoder.h"
#include "platform/samplegain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

using namespace lyrio;
using lyrio::bench::measureCpu;

namespace {

constexpr int fileCount = 2000;

struct Setup {
    QTemporaryDir folder { QDir::tempPath() + QStringLiteral("/lyrio-bench-XXXXXX") };
    QList<QUrl> files;
    QString longFile = folder.path() + QStringLiteral("/long.flac");

    Setup()
    {
        const QString dir = folder.path() + QLatin1Char('/');
        const QString cover = dir + QStringLiteral("cover.jpg");
        bench::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=500x500"), QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-q:v"), QStringLiteral("3"), cover });
        // Three seconds of quiet pink noise: frames about as large as
        // music's (about 10 KB), files small enough for 2,000 copies.
        bench::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=color=pink:duration=3:sample_rate=44100:amplitude=0.05"), QStringLiteral("-i"),
            cover, QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"),
            QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac"),
            QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-disposition:v"),
            QStringLiteral("attached_pic"), QStringLiteral("-metadata"), QStringLiteral("title=Blue in Green"),
            QStringLiteral("-metadata"), QStringLiteral("artist=Miles Davis"), QStringLiteral("-metadata"),
            QStringLiteral("album=Kind of Blue"), dir + QStringLiteral("source.flac") });
        QFile::remove(cover);
        // Copies in folders of 20, as albums lie on disk.
        for (int i = 0; i < fileCount; ++i) {
            const QString album = dir + QStringLiteral("album%1/").arg(i / 20);
            QDir().mkpath(album);
            const QString path = album + QStringLiteral("track%1.flac").arg(i);
            QFile::copy(dir + QStringLiteral("source.flac"), path);
            files.append(QUrl::fromLocalFile(path));
        }
        bench::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=color=pink:duration=300:sample_rate=44100:amplitude=0.3"), QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac"), longFile });
    }
};

const Setup& setup()
{
    static const Setup instance;
    return instance;
}

struct Fields {
    TagLib::String title, artist, album;
    TagLib::ByteVector picture;
    int length = 0;
};

Fields readWithTagLib(const QString& path)
{
    TagLib::FLAC::File file(QFile::encodeName(path).constData());
    Fields fields;
    fields.title = file.tag()->title();
    fields.artist = file.tag()->artist();
    fields.album = file.tag()->album();
    fields.length = file.audioProperties()->lengthInMilliseconds();
    const auto pictures = file.pictureList();
    if (!pictures.isEmpty())
        fields.picture = pictures.front()->data();
    return fields;
}

void bareTagLib(benchmark::State& state)
{
    const Setup& s = setup();
    measureCpu(state, RUSAGE_SELF, [&] {
        for (const QUrl& url : s.files)
            benchmark::DoNotOptimize(readWithTagLib(url.toLocalFile()));
    });
    state.SetItemsProcessed(state.iterations() * s.files.size());
}

void trackRead(benchmark::State& state)
{
    const Setup& s = setup();
    const QUrl root = QUrl::fromLocalFile(s.folder.path() + QStringLiteral("/Lyrio"));
    measureCpu(state, RUSAGE_SELF, [&] {
        for (const QUrl& url : s.files) {
            const std::optional<Track> track = Track::read(url, true, root, FormatSet::withFlacAndOpus);
            if (!track || !track->art())
                state.SkipWithError("a file did not read");
            benchmark::DoNotOptimize(track);
        }
    });
    state.SetItemsProcessed(state.iterations() * s.files.size());
}

void playerDecode(benchmark::State& state)
{
    const Setup& s = setup();
    measureCpu(state, RUSAGE_SELF, [&] {
        FfmpegDecoder decoder(s.longFile);
        std::vector<float> block;
        std::vector<qint16> rounded;
        qint64 samples = 0;
        while (decoder.decode(block) == FfmpegDecoder::Step::samples) {
            scaleTo16Bit(block, 1.0F, rounded);
            samples += qint64(rounded.size());
        }
        benchmark::DoNotOptimize(samples);
    });
}

void ffmpegNull(benchmark::State& state)
{
    const Setup& s = setup();
    measureCpu(state, RUSAGE_CHILDREN, [&] {
        bench::ffmpeg(
            { QStringLiteral("-i"), s.longFile, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") });
    });
}

} // namespace

BENCHMARK(bareTagLib)->Name("read/bare TagLib")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(trackRead)->Name("read/Track::read")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(playerDecode)->Name("decode/player")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ffmpegNull)->Name("decode/ffmpeg -f null")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Warm the cache: every file read once before timing.
    for (const QUrl& url : setup().files)
        (void)readWithTagLib(url.toLocalFile());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
