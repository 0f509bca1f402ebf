// Listing a synthetic library of 100,000 tracks in 10,000 albums with mixed-
// script names: sorting after a change of the sort key, filtering after a
// keystroke, regrouping after a change of the album sort.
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
    std::uniform_int_distribution<qsizetype> pick(0, words().size() - 1);
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(words().at(pick(random)));
    return parts.join(QLatin1Char(' '));
}

QList<Track> syntheticLibrary()
{
    std::mt19937 random(42);
    QList<Track> library;
    library.reserve(trackCount);
    const int artistCount = albumCount / 3;
    QStringList artists;
    for (int i = 0; i < artistCount; ++i)
        artists.append(phrase(random, 2) + QStringLiteral(" %1").arg(i));
    for (int album = 0; album < albumCount; ++album) {
        const QString albumName = phrase(random, 3);
        const QString& artist = artists.at(album % artistCount);
        for (int n = 0; n < trackCount / albumCount; ++n) {
            const QString path = QStringLiteral("/home/u/Music/Lyrio/%1/%2/%3.mp3").arg(album).arg(n).arg(n);
            library.append(Track(QUrl::fromLocalFile(path), QStringLiteral("%1 %2").arg(phrase(random, 3)).arg(n),
                                 artist, albumName, 200, nullptr));
        }
    }
    return library;
}

struct Fixture {
    MemorySettingsStore store;
    Player player{QUrl(), store};
    Fixture()
    {
        SettingsStore::setStandard(&store);
        player.setCollationLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        player.setLibrary(syntheticLibrary());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_IndexBuildAndSort(benchmark::State& state)
{
    Player& player = fixture().player;
    for (auto _ : state) {
        player.clearListingCaches();
        benchmark::DoNotOptimize(player.tracks().size());
    }
}

void BM_SortKeyChange(benchmark::State& state)
{
    Player& player = fixture().player;
    player.setQuery(QString());
    static_cast<void>(player.tracks());
    int flip = 0;
    for (auto _ : state) {
        player.setSort(++flip % 2 ? TrackSort::artist : TrackSort::title);
        benchmark::DoNotOptimize(player.tracks().size());
    }
}

void BM_BareSortOfPrecomputedKeys(benchmark::State& state)
{
    const QCollator collator = standardCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<QCollatorSortKey> keys;
    keys.reserve(trackCount);
    for (const Track& track : fixture().player.library())
        keys.push_back(collator.sortKey(track.title()));
    for (auto _ : state) {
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

void BM_QueryTypingOn(benchmark::State& state)
{
    Player& player = fixture().player;
    static_cast<void>(player.tracks());
    for (auto _ : state) {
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

double allocatedMegabytes()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void BM_IndexMemory(benchmark::State& state)
{
    Player& player = fixture().player;
    player.setQuery(QString());
    double held = 0;
    for (auto _ : state) {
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
BENCHMARK(BM_QueryTypingOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumSortChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // One malloc arena, so the memory figure also counts what the index
    // workers allocate.
    mallopt(M_ARENA_MAX, 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
