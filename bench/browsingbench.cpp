// The browsing views at scale, offscreen, in a 1280 × 800 window's browsing
// region: painting a screen of the album grid (10,000 albums) and of the
// track list (100,000 tracks) while scrolling, one search keystroke through
// to the repainted list, and the memory a scroll through 10,000 distinct
// covers leaves behind.
#include "audiolibrary.h"

#include "library/player.h"
#include "media/trackartwork.h"
#include "model/artwork.h"
#include "online/artworklibrary.h"
#include "platform/memorysettingsstore.h"
#include "ui/browsing/browsingregion.h"
#include "ui/browsing/browsingview.h"
#include "ui/browsing/thumbnailcache.h"
#include "ui/state/librarystate.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <memory>

using namespace lyrio;

namespace {

// The browsing region of a 1280 × 800 window: the toolbar and playback bar
// take about 150 points of the height.
constexpr int regionWidth = 1280;
constexpr int regionHeight = 650;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long value = 0;
            status >> value;
            return value;
        }
    }
    return 0;
}

// Artwork with a digest of its own but bytes shared with others, so 10,000
// distinct covers need not be 10,000 files: the thumbnail cache keys by
// digest and decodes each one.
class SharedBytesArtwork : public Artwork {
public:
    SharedBytesArtwork(int id, QByteArray bytes)
        : Artwork(sha256Of(QByteArray::number(id)), bytes.size())
        , m_bytes(std::move(bytes))
    {
    }
    QByteArray bytes() const override { return m_bytes; }

private:
    QByteArray m_bytes;
};

QList<Track> library(int albums, int tracksPerAlbum, bool covers)
{
    QList<QByteArray> pictures;
    if (covers) {
        for (int i = 0; i < 16; ++i)
            pictures.append(bench::jpegCover(1000, i));
    }
    QList<Track> tracks;
    tracks.reserve(albums * tracksPerAlbum);
    for (int a = 0; a < albums; ++a) {
        ArtworkRef art;
        if (covers)
            art = std::make_shared<SharedBytesArtwork>(a, pictures.at(a % pictures.size()));
        const QString album = QStringLiteral("Album %1 %2").arg(QChar(u'A' + a % 26)).arg(a);
        const QString artist = QStringLiteral("Artist %1").arg(a % 997);
        for (int t = 0; t < tracksPerAlbum; ++t) {
            const QString path = QStringLiteral("/music/%1/%2.mp3").arg(a).arg(t);
            tracks.append(Track(QUrl::fromLocalFile(path), QStringLiteral("Song %1 of %2").arg(t).arg(a), artist,
                                album, 200, art));
        }
    }
    return tracks;
}

struct Window {
    Window(const QList<Track>& tracks, bool list, bool showAlbums)
        : player(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults)
        , artwork(folder.path())
    {
        windowSettings.setBoolean(QStringLiteral("showTrackList"), list);
        windowSettings.setBoolean(QStringLiteral("showAlbums"), showAlbums);
        player.setLibrary(tracks);
        state = std::make_unique<LibraryState>(player, windowSettings);
        region = std::make_unique<BrowsingRegion>(*state, artwork, BrowsingActions{});
        region->resize(regionWidth, regionHeight);
        region->show();
        QApplication::processEvents();
    }
    BrowsingView& view() { return *region->view(); }
    void paint() { view().viewport()->repaint(); }
    // Scrolls one step of a smooth scroll (about 60 points a frame).
    void step()
    {
        QScrollBar* bar = view().verticalScrollBar();
        bar->setValue(bar->value() + 60 > bar->maximum() ? 0 : bar->value() + 60);
    }

    QTemporaryDir folder;
    MemorySettingsStore defaults;
    MemorySettingsStore windowSettings;
    Player player;
    ArtworkLibrary artwork;
    std::unique_ptr<LibraryState> state;
    std::unique_ptr<BrowsingRegion> region;
};

// The bytes of a JPEG file with a comment segment naming `id` right after
// its start marker: the same picture, but a file and digest of its own.
QByteArray distinctJpeg(const QByteArray& jpeg, int id)
{
    const QByteArray text = "cover " + QByteArray::number(id);
    QByteArray segment("\xFF\xFE", 2);
    segment.append(char((text.size() + 2) >> 8));
    segment.append(char((text.size() + 2) & 0xFF));
    segment.append(text);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// 10,000 albums, each with a 1000 × 1000 cover of its own, held as tag
// reading holds embedded pictures: artwork backed by a file of the
// content-addressed artwork cache, read back whenever it is decoded.
QList<Track> distinctCoverLibrary(int albums)
{
    QList<QByteArray> pictures;
    for (int i = 0; i < 16; ++i)
        pictures.append(bench::jpegCover(1000, i));
    QList<Track> tracks;
    tracks.reserve(albums);
    for (int a = 0; a < albums; ++a) {
        const ArtworkRef art = trackArtwork(distinctJpeg(pictures.at(a % pictures.size()), a));
        tracks.append(Track(QUrl::fromLocalFile(QStringLiteral("/music/%1/1.mp3").arg(a)),
                            QStringLiteral("Song of %1").arg(a), QStringLiteral("Artist %1").arg(a % 997),
                            QStringLiteral("Album %1 %2").arg(QChar(u'A' + a % 26)).arg(a), 200, art));
    }
    return tracks;
}

// Resident memory after scrolling through all 10,000 albums with distinct
// 1000 × 1000 covers, above the same window with an empty library; both
// measured once the decoding threads have finished. Registered first: the
// thumbnail cache is the process's, and the other benchmarks fill it.
void BM_AlbumGridMemory(benchmark::State& state)
{
    for (auto _ : state) {
        long empty = 0;
        {
            Window blank({}, false, true);
            blank.paint();
            ThumbnailCache::shared().waitForDone();
            empty = residentKilobytes();
        }
        Window window(distinctCoverLibrary(10'000), false, true);
        window.paint();
        ThumbnailCache::shared().waitForDone();
        QApplication::processEvents();
        const long shown = residentKilobytes();
        QScrollBar* bar = window.view().verticalScrollBar();
        QElapsedTimer timer;
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + window.view().viewport()->height() / 2);
            window.paint();
            // Give the decoder a moment per screen, as a reader scrolling
            // through would.
            timer.start();
            while (timer.elapsed() < 15)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const long scrolled = residentKilobytes();
        ThumbnailCache::shared().waitForDone();
        QApplication::processEvents();
        const long after = residentKilobytes();
        state.counters["firstScreenMB"] = double(shown - empty) / 1024;
        state.counters["scrolledMB"] = double(scrolled - empty) / 1024;
        state.counters["aboveEmptyMB"] = double(after - empty) / 1024;
        state.counters["thumbnailMB"] = double(ThumbnailCache::shared().cachedBytes()) / (1024 * 1024);
    }
}
BENCHMARK(BM_AlbumGridMemory)->Unit(benchmark::kSecond)->Iterations(1);

void albumGridFrames(benchmark::State& state, bool cached)
{
    Window window(library(10'000, 1, true), false, true);
    ThumbnailCache& cache = ThumbnailCache::shared();
    if (cached) {
        // Warm the cache for the screens the loop visits.
        for (int i = 0; i < 400; ++i) {
            window.step();
            window.paint();
            cache.waitForDone();
            window.paint();
        }
        window.view().verticalScrollBar()->setValue(0);
    }
    for (auto _ : state) {
        const double start = threadSeconds();
        window.step();
        window.paint();
        // The thumbnails delivered meanwhile and the repaints they ask for
        // are the main thread's work of the frame as well.
        if (!cached)
            QApplication::processEvents();
        state.SetIterationTime(threadSeconds() - start);
    }
    cache.waitForDone();
}

void BM_AlbumGridScrollCached(benchmark::State& state)
{
    albumGridFrames(state, true);
}
BENCHMARK(BM_AlbumGridScrollCached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_AlbumGridScrollDecoding(benchmark::State& state)
{
    albumGridFrames(state, false);
}
BENCHMARK(BM_AlbumGridScrollDecoding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_TrackListScroll(benchmark::State& state)
{
    Window window(library(10'000, 10, false), true, false);
    for (auto _ : state) {
        const double start = threadSeconds();
        window.step();
        window.paint();
        state.SetIterationTime(threadSeconds() - start);
    }
}
BENCHMARK(BM_TrackListScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// One keystroke of a search in the track list: the player's listing, the
// view's rows and letters, and the repaint; the main thread's CPU time (the
// wall time beside it includes waits for a core on a busy machine).
void BM_SearchKeystrokeTrackList(benchmark::State& state)
{
    Window window(library(10'000, 10, false), true, false);
    const QString queries[] = {QStringLiteral("so"), QStringLiteral("son"), QStringLiteral("song 3"),
                               QStringLiteral("song")};
    int i = 0;
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double start = threadSeconds();
        window.player.setQuery(queries[i++ % 4]);
        window.region->flush();
        window.paint();
        // The view's delayed layout and any other posted work of the
        // keystroke run before the next one.
        QApplication::processEvents();
        state.SetIterationTime(threadSeconds() - start);
        wall += double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["wall_ms"] = wall / double(state.iterations());
}
BENCHMARK(BM_SearchKeystrokeTrackList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The artwork cache files go to a temporary home.
    bench::isolateHome();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
