// Track::read over 2,000 tagged MP3 and M4A files with embedded covers, warm
// cache, against a bare TagLib loop that reads the same fields (title,
// artist, album, first picture, duration).
#include "benchsupport.h"

#include "model/track.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>

using namespace lyrio;

namespace {

// Even indices become MP3 and odd ones M4A, so the run is 1,000 of each.
constexpr int fileCount = 2000;

// Heap-held so the files outlive every benchmark, and deleted only at the end of main, which
// removes the whole tree.
QTemporaryDir* folder = nullptr;
// Filled once by makeFiles. Both benchmarks read all of it on each iteration.
QList<QUrl> files;

// Makes a 500×500 test-pattern JPEG, then a 10-second stereo 440 Hz tone with that picture and
// three tags as an ID3v2.3 MP3 and as an AAC M4A, then copies them.
void makeFiles()
{
    folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lyrio-bench-XXXXXX"));
    const QString dir = folder->path() + QLatin1Char('/');
    const QString cover = dir + QStringLiteral("cover.jpg");
    bench::ffmpeg(
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=500x500"),
            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-q:v"), QStringLiteral("3"), cover });
    // These are the arguments both encodes share: audio from the first input, the cover from the
    // second copied as-is, and the title, artist and album tags.
    const QStringList tone { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=10:sample_rate=44100"), QStringLiteral("-i"), cover,
        QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"),
        QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k"),
        QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-metadata"),
        QStringLiteral("title=Blue in Green"), QStringLiteral("-metadata"), QStringLiteral("artist=Miles Davis"),
        QStringLiteral("-metadata"), QStringLiteral("album=Kind of Blue") };
    bench::ffmpeg(tone
        + QStringList { QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-id3v2_version"),
            QStringLiteral("3"), dir + QStringLiteral("source.mp3") });
    bench::ffmpeg(tone
        + QStringList { QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-disposition:v"),
            QStringLiteral("attached_pic"), dir + QStringLiteral("source.m4a") });
    // Distinct copies in folders of 20, as albums lie on disk; no covers
    // beside them, so only the embedded artwork counts.
    QFile::remove(cover);
    for (int i = 0; i < fileCount; ++i) {
        const QString extension = i % 2 ? QStringLiteral("m4a") : QStringLiteral("mp3");
        // For example, i = 45 gives album2/track45.m4a, and each folder holds 10 MP3s and 10 M4As.
        const QString album = dir + QStringLiteral("album%1/").arg(i / 20);
        QDir().mkpath(album);
        const QString path = album + QStringLiteral("track%1.").arg(i) + extension;
        QFile::copy(dir + QStringLiteral("source.") + extension, path);
        files.append(QUrl::fromLocalFile(path));
    }
}

// The fields the bare loop reads, returned so DoNotOptimize has a value to keep alive.
struct Fields {
    TagLib::String title, artist, album;
    TagLib::ByteVector picture;
    int length = 0;
};

// The type is chosen by extension: ".mp3" is opened as MPEG, and anything else as MP4.
Fields readWithTagLib(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    Fields fields;
    // Title, artist, album and duration are read the same way for both types.
    const auto common = [&fields](TagLib::File& file) {
        fields.title = file.tag()->title();
        fields.artist = file.tag()->artist();
        fields.album = file.tag()->album();
        fields.length = file.audioProperties()->lengthInMilliseconds();
    };
    if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        common(file);
        // For MP3 the picture is the first APIC frame's bytes.
        const auto& frames = file.ID3v2Tag()->frameList("APIC");
        if (!frames.isEmpty())
            fields.picture = static_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front())->picture();
    } else {
        TagLib::MP4::File file(name.constData());
        common(file);
        // For M4A the picture is the first entry of the "covr" item.
        const auto covers = file.tag()->item("covr").toCoverArtList();
        if (!covers.isEmpty())
            fields.picture = covers.front().data();
    }
    return fields;
}

void bareTagLib(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QUrl& url : files)
            benchmark::DoNotOptimize(readWithTagLib(url.toLocalFile()));
    }
    // Reported per file: iterations × 2,000. This lets the two benchmarks compare by rate.
    state.SetItemsProcessed(state.iterations() * files.size());
}

void trackRead(benchmark::State& state)
{
    // The same root, a "Lyrio" path under the temporary folder, is passed to every read.
    const QUrl root = QUrl::fromLocalFile(folder->path() + QStringLiteral("/Lyrio"));
    for (auto _ : state) {
        for (const QUrl& url : files) {
            const std::optional<Track> track = Track::read(url, true, root);
            // A missing track or missing artwork reports the benchmark as an error instead of a
            // timing.
            if (!track || !track->art())
                state.SkipWithError("a file did not read");
            benchmark::DoNotOptimize(track);
        }
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}

} // namespace

// Each benchmark runs for at least three seconds and is reported in milliseconds.
BENCHMARK(bareTagLib)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(trackRead)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The files must exist before the warm-up pass and the benchmarks read them.
    makeFiles();
    // Warm the cache: every file read once before timing.
    for (const QUrl& url : files)
        (void)readWithTagLib(url.toLocalFile());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after Shutdown, so no benchmark can still be reading the files.
    delete folder;
    return 0;
}
