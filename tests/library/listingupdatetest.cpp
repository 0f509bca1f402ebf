// The listings follow changes of the library and of the names in small
// steps; after any sequence of changes they must equal the listings a fresh
// Player builds from scratch.
#include "librarytestsupport.h"

#include "library/searchcorpus.h"

#include <QSignalSpy>

#include <random>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// Few distinct names, so that sort keys tie, albums merge and split, and
// canonically equivalent spellings meet in one displayed album.
const QStringList& vocabulary()
{
    static const QStringList words{
        QStringLiteral("Blue"), QStringLiteral("blue"), QStringLiteral("Café"),
        QStringLiteral("Cafe\u0301"), QStringLiteral("Track 2"), QStringLiteral("Track 10"),
        QStringLiteral("Øre"), QStringLiteral("Straße"), QStringLiteral("Night"),
        QStringLiteral("東京"), QStringLiteral("Zed"), QStringLiteral("Unknown Album"),
    };
    return words;
}

class ListingUpdates : public PlayerFixture {
protected:
    int below(qsizetype n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(m_random); }
    QString word() { return vocabulary().at(below(vocabulary().size())); }

    Track newTrack()
    {
        // Sometimes a path that was in the library before: its overrides apply again.
        const int number = m_random() % 4 == 0 && m_nextPath > 0 ? below(m_nextPath) : m_nextPath++;
        return makeTrack(QStringLiteral("/m/%1.mp3").arg(number), word(), word(), word());
    }

    QList<Track> someTracks(int most)
    {
        QList<Track> tracks;
        const QList<Track>& library = player().library();
        for (int n = 1 + below(most); n > 0 && !library.isEmpty(); --n)
            tracks.append(library.at(below(library.size())));
        return tracks;
    }

    void append(int count)
    {
        QList<Track> library = player().library();
        QSet<QString> paths;
        for (const Track& track : library)
            paths.insert(track.path());
        for (int i = 0; i < count; ++i) {
            const Track track = newTrack();
            if (!paths.contains(track.path())) {
                paths.insert(track.path());
                library.append(track);
            }
        }
        player().setLibrary(library);
    }

    void removeSome()
    {
        QList<Track> library = player().library();
        const int chance = 1 + below(4);
        library.removeIf([&](const Track&) { return below(10) < chance; });
        player().setLibrary(library);
    }

    // One random change, as the window and the import make them.
    void change()
    {
        const QList<Track>& library = player().library();
        const NameField field = allNameFields().at(below(3));
        switch (below(library.isEmpty() ? 2 : 12)) {
        case 0: append(1 + below(8)); break;
        case 1: append(40); break;
        case 2: removeSome(); break;
        case 3: player().rename(field, library.at(below(library.size())), word()); break;
        case 4: player().rename(field, someTracks(6), word(), m_random() % 2); break;
        case 5: {
            // Back to the tag's value: the override goes.
            const Track track = library.at(below(library.size()));
            player().rename(NameField::title, track, track.title());
            break;
        }
        case 6: player().setSort(std::array{TrackSort::title, TrackSort::artist, TrackSort::album}[below(3)]); break;
        case 7: player().setAlbumSort(m_random() % 2 ? AlbumSort::title : AlbumSort::artist); break;
        case 8: player().setQuery(m_random() % 3 ? QString() : word().left(1 + below(3))); break;
        case 9: {
            // Album-level overrides only ever come from stored data.
            Names names = player().names();
            names.albums.insert(library.at(below(library.size())).albumID(), word());
            player().setNames(names);
            break;
        }
        case 10: {
            QList<Track> shuffled = library;
            std::shuffle(shuffled.begin(), shuffled.end(), m_random);
            player().setLibrary(shuffled);
            break;
        }
        default: {
            // A removal and an append in one assignment.
            QList<Track> changed = library;
            changed.removeAt(below(changed.size()));
            const Track added = newTrack();
            if (std::none_of(changed.cbegin(), changed.cend(), [&](const Track& t) { return t.path() == added.path(); }))
                changed.append(added);
            player().setLibrary(changed);
            break;
        }
        }
    }

    static std::string describe(const TrackList& tracks)
    {
        QStringList paths;
        for (const Track& track : tracks)
            paths.append(track.path());
        return paths.join(u' ').toStdString();
    }

    static std::string describe(const QList<Album>& albums)
    {
        QStringList lines;
        for (const Album& album : albums) {
            QStringList paths;
            for (const Track& track : album.tracks)
                paths.append(track.path());
            lines.append(album.id.artist() + u'|' + album.id.name() + u'|' + paths.join(u','));
        }
        return lines.join(u'\n').toStdString();
    }

    // Album listings differ mostly in one line; show that one.
    static void expectSameLines(const std::string& updated, const std::string& fresh)
    {
        const QStringList a = QString::fromStdString(updated).split(u'\n');
        const QStringList b = QString::fromStdString(fresh).split(u'\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            ASSERT_EQ(a.at(i).toStdString(), b.at(i).toStdString()) << "album " << i;
        ASSERT_EQ(a.size(), b.size());
    }

    // The listings of a Player that never saw the changes.
    void expectFreshListings()
    {
        MemorySettingsStore freshDefaults;
        Player fresh(QUrl::fromLocalFile(QStringLiteral("/managed")), freshDefaults);
        fresh.setCollationLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        fresh.setNames(player().names());
        fresh.setLibrary(player().library());
        fresh.setSort(player().sort());
        fresh.setAlbumSort(player().albumSort());
        fresh.setQuery(player().query());
        ASSERT_EQ(describe(player().tracks()), describe(fresh.tracks()));
        expectSameLines(describe(player().albums()), describe(fresh.albums()));
        if (HasFatalFailure())
            return;
        // Same values, not only same paths.
        for (qsizetype i = 0; i < fresh.tracks().size(); ++i)
            ASSERT_EQ(&player().tracks().at(i).path(), &fresh.tracks().at(i).path());
    }

    std::mt19937 m_random{20261216};
    int m_nextPath = 0;
};

} // namespace

TEST_F(ListingUpdates, RandomChangesListAsAFreshBuild)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        append(60);
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(step);
            change();
            // The window asks after most changes; sometimes two changes
            // come before anyone asks.
            if (m_random() % 4 != 0)
                expectFreshListings();
            if (HasFatalFailure())
                return;
        }
        removeSome();
        removeSome();
    }
}

// Renames touch only a few index entries; whole albums, artists across
// albums, and tracks moving between albums must still group exactly.
TEST_F(ListingUpdates, RenamesRegroupAsAFreshBuild)
{
    QList<Track> library;
    for (int album = 0; album < 6; ++album) {
        for (int n = 0; n < 5; ++n) {
            library.append(makeTrack(QStringLiteral("/m/%1/%2.mp3").arg(album).arg(n), QStringLiteral("Song %1").arg(n),
                                     QStringLiteral("Artist %1").arg(album % 2), QStringLiteral("Album %1").arg(album)));
        }
    }
    player().setLibrary(library);
    static_cast<void>(player().albums());

    player().rename(NameField::album, library.at(0), QStringLiteral("Album 2"));
    expectFreshListings();
    EXPECT_EQ(player().albums().size(), 5);
    player().rename(NameField::artist, library.mid(0, 15), QStringLiteral("Artist 9"));
    expectFreshListings();
    player().rename(NameField::album, {library.at(3)}, QStringLiteral("Zeta"), true);
    expectFreshListings();
    player().rename(NameField::artist, library.mid(0, 15), QStringLiteral("Artist 0"));
    expectFreshListings();
    player().setLibrary(library.mid(5));
    expectFreshListings();
}

// Observers of the names read the listing in their slot, as the window does.
TEST_F(ListingUpdates, ListingIsCurrentWhenNamesChangedIsEmitted)
{
    const Track a = makeTrack(QStringLiteral("/m/1"), QStringLiteral("Zulu"));
    const Track b = makeTrack(QStringLiteral("/m/2"), QStringLiteral("Mike"));
    player().setLibrary({a, b});
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Mike"), QStringLiteral("Zulu")}));
    QStringList seen;
    QObject::connect(&player(), &Player::namesChanged, [&] { seen = titles(); });
    player().rename(NameField::title, a, QStringLiteral("Alpha"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Mike")}));
}

// Dropped texts stay in the corpus until they outweigh the live ones; the
// rewrite that follows keeps every live text where its position finds it.
// Tracks appended with entries prepared on another thread list as a fresh
// build does, also when the entries no longer fit: names changed, another
// sort key or locale since they were made, or other tracks.
TEST_F(ListingUpdates, PreparedAppendsListAsAFreshBuild)
{
    enum class Since { nothing, renamed, resorted, otherLocale, otherTracks };
    for (const Since since : {Since::nothing, Since::renamed, Since::resorted, Since::otherLocale, Since::otherTracks}) {
        SCOPED_TRACE(int(since));
        player().setLibrary({});
        append(300);
        static_cast<void>(player().albums());
        // New paths only, as an import appends them.
        QSet<QString> listed;
        for (const Track& track : player().library())
            listed.insert(track.path());
        QList<Track> more;
        while (more.size() < 100) {
            const Track track = newTrack();
            if (!listed.contains(track.path())) {
                listed.insert(track.path());
                more.append(track);
            }
        }
        const QLocale locale = since == Since::otherLocale ? QLocale(QLocale::Swedish, QLocale::Sweden)
                                                           : QLocale(QLocale::English, QLocale::UnitedStates);
        const TrackIndex::Prepared prepared = TrackIndex::prepare(
            since == Since::otherTracks ? more.mid(1) : more, player().names(), locale, player().sort());
        if (since == Since::renamed) {
            Names names = player().names();
            names.titles.insert(more.first().path(), QStringLiteral("Aaa renamed"));
            player().setNames(names);
        }
        if (since == Since::resorted)
            player().setSort(player().sort() == TrackSort::album ? TrackSort::artist : TrackSort::album);
        player().appendToLibrary(more, prepared);
        expectFreshListings();
        if (HasFatalFailure())
            return;
    }
}

// A listing built at once on every core (as a start from the track cache
// builds it) and one that grew chunk by chunk on the main thread (as an
// import grows it) must collate alike in the user's locale: no frame may
// show another order than the settled one.
TEST(ListingCollation, AtOnceOnEveryCoreAndChunkByChunkListAlike)
{
    MemorySettingsStore standard;
    SettingsStore::setStandard(&standard);
    const QStringList names{
        QStringLiteral("Crème 2"), QStringLiteral("crème 10"), QStringLiteral("Ångström 3"), QStringLiteral("Édith"),
        QStringLiteral("東京 1"), QStringLiteral("zoë"), QStringLiteral("Øre"), QStringLiteral("Zeta 9"),
        QStringLiteral("Straße"), QStringLiteral("Strasse"), QStringLiteral("Track 2"), QStringLiteral("Track 10"),
        QStringLiteral("Привет"), QStringLiteral("Ábaco 1"),
    };
    QList<Track> library;
    for (int i = 0; i < 700; ++i) {
        const QString number = QString::number(i % 23);
        library.append(makeTrack(QStringLiteral("/m/%1.mp3").arg(i), names.at(i % names.size()) + u' ' + number,
            names.at(i / 3 % names.size()), names.at(i / 7 % names.size()) + u' ' + QString::number(i / 98)));
    }
    const auto describe = [](Player& player) {
        QStringList lines;
        for (const Track& track : player.tracks())
            lines.append(track.path());
        for (const Album& album : player.albums()) {
            QStringList paths;
            for (const Track& track : album.tracks)
                paths.append(track.path());
            lines.append(album.id.artist() + u'|' + album.id.name() + u'|' + paths.join(u','));
        }
        return lines;
    };
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Swedish, QLocale::Sweden)}) {
        SCOPED_TRACE(locale.name().toStdString());
        for (const TrackSort sort : {TrackSort::title, TrackSort::artist, TrackSort::album}) {
            MemorySettingsStore atOnceDefaults;
            MemorySettingsStore byChunkDefaults;
            Player atOnce(QUrl::fromLocalFile(QStringLiteral("/managed")), atOnceDefaults);
            Player byChunk(QUrl::fromLocalFile(QStringLiteral("/managed")), byChunkDefaults);
            for (Player* player : {&atOnce, &byChunk}) {
                player->setCollationLocale(locale);
                player->setSort(sort);
            }
            atOnce.setLibrary(library);
            for (qsizetype start = 0; start < library.size(); start += 32) {
                byChunk.setLibrary(byChunk.library() + library.mid(start, 32));
                static_cast<void>(describe(byChunk));
            }
            const QStringList expected = describe(atOnce);
            const QStringList actual = describe(byChunk);
            ASSERT_EQ(actual.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i)
                ASSERT_EQ(actual.at(i).toStdString(), expected.at(i).toStdString()) << "line " << i;
        }
        // The locale's order, not the plain one: numbers by value, accents
        // as the locale places them.
        MemorySettingsStore defaults;
        Player player(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults);
        player.setCollationLocale(locale);
        player.setLibrary(library);
        QStringList titles;
        for (const Track& track : player.tracks())
            titles.append(track.title());
        const auto before = [&titles](const QString& a, const QString& b) {
            return titles.indexOf(a) >= 0 && titles.indexOf(a) < titles.indexOf(b);
        };
        EXPECT_TRUE(before(QStringLiteral("Track 2 3"), QStringLiteral("Track 10 3")));
        EXPECT_TRUE(before(QStringLiteral("Crème 2 2"), QStringLiteral("Zeta 9 2")));
        if (locale.language() == QLocale::German)
            EXPECT_TRUE(before(QStringLiteral("Ångström 3 0"), QStringLiteral("Crème 2 0")));
        else
            EXPECT_TRUE(before(QStringLiteral("zoë 3"), QStringLiteral("Ångström 3 2")));
    }
    SettingsStore::setStandard(nullptr);
}

TEST(SearchCorpus, DroppedTextIsReclaimedWithoutLosingLiveText)
{
    SearchCorpus corpus;
    const auto text = [](int p) -> QString { return QStringLiteral("track %1 text").arg(p) + searchTrackSeparator; };
    constexpr int count = 8000;
    for (int p = 0; p < count; ++p)
        corpus.add(p, text(p));
    for (int p = 0; p < count; p += 2)
        corpus.drop(p);
    // The odd tracks leave but one in ten; the rest close up.
    std::vector<int> newPosition(count, -1);
    int next = 0;
    for (int p = 1; p < count; p += 2) {
        if (p % 10 == 1)
            newPosition[p] = next++;
    }
    corpus.renumber(newPosition, next);
    corpus.add(next, text(count));
    for (int p = 1; p < count; p += 2) {
        if (newPosition[p] >= 0) {
            ASSERT_EQ(corpus.text(newPosition[p]).toString(), text(p));
        }
    }
    EXPECT_EQ(corpus.text(next).toString(), text(count));

    std::vector<char> matched(next + 1, 0);
    corpus.markMatches(u"1 text", matched);
    // Old tracks 1, 11, 21, … end in 1; the track added last does not.
    EXPECT_EQ(std::count(matched.begin(), matched.end(), 1), next);
    EXPECT_FALSE(matched[next]);
}
