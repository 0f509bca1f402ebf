// Listing a synthetic library of 100,000 tracks in 10,000 albums with mixed-
// script names: sorting after a change of the sort key, filtering after a
// keystroke, regrouping after a change of the album sort, and bringing the
// listings up to date after renames, an appended import chunk and a
// removal (goal: at most 16 ms each).
#include "library/player.h"
#include "model/textorder.h"
#include "platform/memorysettingsstore.h"

#include <QCoreApplication>
#include <QCollatorSortKey>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <random>

using namespace lyrio;

namespace {

constexpr int trackCount = 100'000;
constexpr int albumCount = 10'000;

// Built once on first call and shared by every phrase; the names mix Latin with accents, Cyrillic,
// CJK, Greek, Arabic and Hebrew, so sorting and filtering meet several scripts.
const QStringList& words()
{
    static const QStringList list{
        QStringLiteral("Blue"),   QStringLiteral("Night"),  QStringLiteral("Café"),   QStringLiteral("Straße"),
        QStringLiteral("Łódź"),   QStringLiteral("Ørsted"), QStringLiteral("Любовь"), QStringLiteral("Город"),
        QStringLiteral("東京"),    QStringLiteral("夜明け"),  QStringLiteral("Σελήνη"), QStringLiteral("Ἀθῆναι"),
        QStringLiteral("señor"),  QStringLiteral("Ærø"),    QStringLiteral("Track"),  QStringLiteral("Song"),
        QStringLiteral("Dream"),  QStringLiteral("Fire"),   QStringLiteral("حب"),     QStringLiteral("שלום"),
        QStringLiteral("Déjà"),   QStringLiteral("vu"),     QStringLiteral("Rain"),   QStringLiteral("Road"),
    };
    return list;
}

QString phrase(std::mt19937& random, int count)
{
    // Draws indices 0 to 23, one for each of the 24 words, with repeats allowed, so a phrase of 3
    // may read "Rain Rain Fire".
    std::uniform_int_distribution<qsizetype> pick(0, words().size() - 1);
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(words().at(pick(random)));
    return parts.join(QLatin1Char(' '));
}

QList<Track> syntheticLibrary()
{
    // A fixed seed, so every run builds the same library and timings stay comparable between runs.
    std::mt19937 random(42);
    QList<Track> library;
    library.reserve(trackCount);
    // 10,000 / 3 gives 3,333 artists; with album % 3333, albums 0, 3333, 6666 and 9999 share
    // artist 0, and every other artist gets three albums.
    const int artistCount = albumCount / 3;
    QStringList artists;
    for (int i = 0; i < artistCount; ++i)
        artists.append(phrase(random, 2) + QStringLiteral(" %1").arg(i));
    for (int album = 0; album < albumCount; ++album) {
        // Only 24^3 phrases exist for 10,000 albums, so different albums can carry the same name.
        const QString albumName = phrase(random, 3);
        const QString& artist = artists.at(album % artistCount);
        // Ten tracks per album, appended in album order: album a fills indices a*10 to a*10+9,
        // which albumTracks relies on.
        for (int n = 0; n < trackCount / albumCount; ++n) {
            // Album and track number make every path unique.
            const QString path = QStringLiteral("/home/u/Music/Lyrio/%1/%2/%3.mp3").arg(album).arg(n).arg(n);
            library.append(Track(QUrl::fromLocalFile(path), QStringLiteral("%1 %2").arg(phrase(random, 3)).arg(n),
                                 artist, albumName, 200, nullptr));
        }
    }
    return library;
}

struct Fixture {
    // Declared before player, so it is built first and outlives the player, which holds it by
    // reference.
    MemorySettingsStore store;
    Player player{QUrl(), store};
    Fixture()
    {
        SettingsStore::setStandard(&store);
        // A fixed collation locale keeps the order independent of the machine's locale, and
        // BM_BareSortOfPrecomputedKeys uses the same one.
        player.setCollationLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        player.setLibrary(syntheticLibrary());
    }
};

Fixture& fixture()
{
    // Built lazily by the first benchmark, outside its timing loop, and then shared, so each
    // benchmark inherits the query and sorts the one before it left.
    static Fixture f;
    return f;
}

void BM_IndexBuildAndSort(benchmark::State& state)
{
    Player& player = fixture().player;
    for (auto _ : state) {
        // Clearing before each listing makes every iteration a complete rebuild rather than a
        // cache hit.
        player.clearListingCaches();
        benchmark::DoNotOptimize(player.tracks().size());
    }
}

void BM_SortKeyChange(benchmark::State& state)
{
    Player& player = fixture().player;
    player.setQuery(QString());
    // Lists once untimed, so the first iteration measures a change of key and not the first build.
    static_cast<void>(player.tracks());
    int flip = 0;
    for (auto _ : state) {
        // Iteration 1 has flip 1 and sorts by artist, iteration 2 by title, so every iteration
        // really changes the key.
        player.setSort(++flip % 2 ? TrackSort::artist : TrackSort::title);
        benchmark::DoNotOptimize(player.tracks().size());
    }
}

void BM_BareSortOfPrecomputedKeys(benchmark::State& state)
{
    // The lower bound for sorting titles: std::sort over keys computed beforehand with the
    // listing's locale, without any of the player's work.
    const QCollator collator = standardCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<QCollatorSortKey> keys;
    keys.reserve(trackCount);
    for (const Track& track : fixture().player.library())
        keys.push_back(collator.sortKey(track.title()));
    for (auto _ : state) {
        // The copy is untimed, and a fresh one is needed each time, because sorting in place would
        // leave later iterations already sorted input.
        state.PauseTiming();
        std::vector<QCollatorSortKey> copy = keys;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) { return a.compare(b) < 0; });
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_QueryKeystroke(benchmark::State& state)
{
    Player& player = fixture().player;
    player.setSort(TrackSort::title);
    static_cast<void>(player.tracks());
    // A fresh one-letter query each time: the whole library is searched.
    const QStringList queries{QStringLiteral("b"), QStringLiteral("n"), QStringLiteral("e"), QStringLiteral("o")};
    int i = 0;
    for (auto _ : state) {
        player.setQuery(queries.at(i++ % queries.size()));
        benchmark::DoNotOptimize(player.tracks().size());
    }
}

// A fresh query of state.range(0) words each time, none extending the one
// before: the whole library is searched for every word.
void BM_QueryWords(benchmark::State& state)
{
    Player& player = fixture().player;
    player.setSort(TrackSort::title);
    static_cast<void>(player.tracks());
    // Written without the accents the library names carry, and some are prefixes ("drea",
    // "stras").
    const QList<QStringList> words{
        {QStringLiteral("drea"), QStringLiteral("night"), QStringLiteral("cafe"), QStringLiteral("road")},
        {QStringLiteral("blue"), QStringLiteral("song"), QStringLiteral("rain"), QStringLiteral("fire")},
        {QStringLiteral("stras"), QStringLiteral("lodz"), QStringLiteral("deja"), QStringLiteral("track")},
        {QStringLiteral("senor"), QStringLiteral("aero"), QStringLiteral("dream"), QStringLiteral("vu")},
    };
    QStringList queries;
    for (const QStringList& set : words)
        queries.append(set.mid(0, state.range(0)).join(QLatin1Char(' ')));
    int i = 0;
    for (auto _ : state) {
        player.setQuery(queries.at(i++ % queries.size()));
        benchmark::DoNotOptimize(player.tracks().size());
    }
}

void BM_QueryTypingOn(benchmark::State& state)
{
    Player& player = fixture().player;
    // Runs under whatever sort and query the benchmark before left in place.
    static_cast<void>(player.tracks());
    for (auto _ : state) {
        // Untimed: "dre" is set and listed, so the timed step is a query that extends the previous
        // one by a letter.
        state.PauseTiming();
        player.setQuery(QStringLiteral("dre"));
        static_cast<void>(player.tracks());
        state.ResumeTiming();
        player.setQuery(QStringLiteral("drea"));
        benchmark::DoNotOptimize(player.tracks().size());
    }
}

void BM_AlbumSortChange(benchmark::State& state)
{
    Player& player = fixture().player;
    player.setQuery(QString());
    static_cast<void>(player.albums());
    int flip = 0;
    for (auto _ : state) {
        player.setAlbumSort(++flip % 2 ? AlbumSort::artist : AlbumSort::title);
        benchmark::DoNotOptimize(player.albums().size());
    }
}

// --- Changes of a listed library: the main thread's time from the change
// until both listings are ready again, as the window asks for them.

void listingReady(Player& player)
{
    benchmark::DoNotOptimize(player.tracks().size());
    benchmark::DoNotOptimize(player.albums().size());
}

Player& listedPlayer()
{
    Player& player = fixture().player;
    // Resets query and both sorts, since earlier benchmarks leave them changed in the shared
    // fixture.
    player.setQuery(QString());
    player.setSort(TrackSort::title);
    player.setAlbumSort(AlbumSort::title);
    listingReady(player);
    return player;
}

// The tracks of the album at `album` in the synthetic library.
QList<Track> albumTracks(const Player& player, int album)
{
    // 10 tracks per album; album 7 is indices 70 to 79, correct only while the library keeps the
    // order syntheticLibrary gave it.
    constexpr int perAlbum = trackCount / albumCount;
    return player.library().mid(qsizetype(album) * perAlbum, perAlbum);
}

// The floor of every change: the visible tracks and albums built again
// from an index and orders that are up to date.
void BM_VisibleListingsOnly(benchmark::State& state)
{
    Player& player = listedPlayer();
    for (auto _ : state) {
        // Clears less than clearListingCaches in BM_IndexBuildAndSort, so the gap between the two
        // is the cost of the index and orders.
        player.clearVisibleCaches();
        listingReady(player);
    }
}

void BM_RenameTrack(benchmark::State& state)
{
    Player& player = listedPlayer();
    // A copy of track 50,000, the first of album 5,000; its title stays the original, so even
    // iterations restore it.
    const Track track = player.library().at(trackCount / 2);
    int flip = 0;
    for (auto _ : state) {
        player.rename(NameField::title, track, ++flip % 2 ? QStringLiteral("Renamed") : track.title());
        listingReady(player);
    }
}

void BM_RenameAlbum(benchmark::State& state)
{
    Player& player = listedPlayer();
    // One track given: the rename extends to its displayed album.
    const Track track = player.library().at(trackCount / 3);
    int flip = 0;
    for (auto _ : state) {
        player.rename(NameField::album, track, ++flip % 2 ? QStringLiteral("Renamed Album") : track.album());
        listingReady(player);
    }
}

void BM_RenameArtistOf50Albums(benchmark::State& state)
{
    Player& player = listedPlayer();
    QList<Track> tracks;
    // Albums 0, 7, ..., 343: 500 tracks spread across the library and across many artists.
    for (int album = 0; album < 50; ++album)
        tracks += albumTracks(player, album * 7);
    int flip = 0;
    for (auto _ : state) {
        player.rename(NameField::artist, tracks,
                      ++flip % 2 ? QStringLiteral("Renamed Artist") : QStringLiteral("Another Artist"));
        listingReady(player);
    }
}

void BM_AppendChunkOf32(benchmark::State& state)
{
    Player& player = listedPlayer();
    // Kept as the base each iteration grows from and returns to.
    const QList<Track> library = player.library();
    int chunk = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<Track> added;
        for (int i = 0; i < 32; ++i) {
            // The chunk number keeps paths unique across iterations; artists repeat every 7
            // chunks.
            added.append(Track(QUrl::fromLocalFile(QStringLiteral("/home/u/Music/Lyrio/new/%1/%2.mp3").arg(chunk).arg(i)),
                               QStringLiteral("New Song %1").arg(i), QStringLiteral("New Artist %1").arg(chunk % 7),
                               QStringLiteral("New Album %1").arg(chunk), 200, nullptr));
        }
        ++chunk;
        const QList<Track> grown = library + added;
        state.ResumeTiming();
        player.setLibrary(grown);
        listingReady(player);
        state.PauseTiming();
        // Restoring is untimed, so every iteration starts from the same 100,000 tracks.
        player.setLibrary(library);
        listingReady(player);
        state.ResumeTiming();
    }
}

void BM_RemoveTenTracks(benchmark::State& state)
{
    Player& player = listedPlayer();
    const QList<Track> library = player.library();
    std::mt19937 random(7);
    for (auto _ : state) {
        state.PauseTiming();
        QList<Track> kept = library;
        for (int i = 0; i < 10; ++i)
            kept.removeAt(std::uniform_int_distribution<qsizetype>(0, kept.size() - 1)(random));
        state.ResumeTiming();
        player.setLibrary(kept);
        listingReady(player);
        state.PauseTiming();
        player.setLibrary(library);
        listingReady(player);
        state.ResumeTiming();
    }
}

double allocatedMegabytes()
{
    // uordblks is the glibc count of bytes in allocated chunks; with a single arena it covers all
    // threads.
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void BM_IndexMemory(benchmark::State& state)
{
    Player& player = fixture().player;
    player.setQuery(QString());
    double held = 0;
    for (auto _ : state) {
        // Clears first, so the difference around albums() is what the rebuild allocates and still
        // holds; the last iteration's value is reported.
        player.clearListingCaches();
        const double before = allocatedMegabytes();
        static_cast<void>(player.albums());
        held = allocatedMegabytes() - before;
    }
    state.counters["index_and_caches_MB"] = held;
}

} // namespace

BENCHMARK(BM_IndexBuildAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortKeyChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSortOfPrecomputedKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryWords)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_QueryTypingOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumSortChange)->Unit(benchmark::kMillisecond);
// Wall-clock time, so waiting for work done on other threads before the listings are ready counts
// as well.
BENCHMARK(BM_VisibleListingsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameTrack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameAlbum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameArtistOf50Albums)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendChunkOf32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveTenTracks)->Unit(benchmark::kMillisecond)->UseRealTime();
// One iteration is enough, since held records a single measurement.
BENCHMARK(BM_IndexMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // One malloc arena, so the memory figure also counts what the index
    // workers allocate.
    mallopt(M_ARENA_MAX, 1);
    // Created before any benchmark, and so before the lazily built fixture and its Player.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
