// Gapless playback in the engine, on fake players: what is prepared ahead,
// what discards it, and that the Player's fields at each boundary are those
// of playback without it.
#include "enginefixture.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

// The Player's playback fields after a boundary.
struct Snapshot {
    QString current;
    int queueIndex;
    // (Qt 6.4 compares two empty QLists with a null memcmp argument.)
    std::vector<int> history;
    double elapsed;
    double duration;
    bool playing;
    bool loading;
    bool hasAudio;
    bool temporaryFileExists;
    std::optional<QString> alert;

    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* out)
{
    *out << s.current.toStdString() << " @" << s.queueIndex << " history " << s.history.size() << " elapsed "
         << s.elapsed << " duration " << s.duration << " playing " << s.playing << " loading " << s.loading
         << " audio " << s.hasAudio << " file " << s.temporaryFileExists << " alert "
         << s.alert.value_or(QString()).toStdString();
}

class GaplessEngine : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Shorter than the preparation lead: the next track is prepared as
        // soon as a track starts.
        players.duration = 2;
    }

    Snapshot snapshot()
    {
        return Snapshot{currentTitle(),
                        player().queueIndex,
                        std::vector<int>(player().history.cbegin(), player().history.cend()),
                        player().elapsed(),
                        player().duration(),
                        player().playing(),
                        player().loading(),
                        bool(player().audio),
                        player().temporaryFile && QFile::exists(player().temporaryFile->toLocalFile()),
                        player().alert()};
    }

    // The player prepared for the next track, once there is one.
    FakeFilePlayer* prepared()
    {
        FakeFilePlayer* last = players.last();
        return last && player().audio && last != player().audio.get() ? last : nullptr;
    }

    // Lets the current track end once what gapless playback prepares is
    // ready (with a next track to prepare), then lets the next one start.
    void endCurrentTrack(bool expectPrepared)
    {
        if (engine->gapless() && expectPrepared) {
            ASSERT_TRUE(waitFor([&] { return prepared() != nullptr; }));
        }
        audio().finish(true);
        QCoreApplication::processEvents();
        settle();
    }

    // Plays `names` with repeat-all, through `boundaries` track ends, taking
    // a snapshot after each; repeat-all goes off before the last one.
    QList<Snapshot> playThrough(const QStringList& names, int boundaries)
    {
        const auto tracks = list(names);
        player().setRepeatAll(true);
        playAndSettle(tracks[0], tracks);
        QList<Snapshot> result{snapshot()};
        for (int i = 0; i < boundaries; ++i) {
            const bool last = i == boundaries - 1;
            if (last)
                player().setRepeatAll(false);
            endCurrentTrack(!last);
            result.append(snapshot());
        }
        player().stopPlayback();
        return result;
    }
};

} // namespace

TEST_F(GaplessEngine, EachBoundaryLeavesTheFieldsOfPlaybackWithoutIt)
{
    const QStringList names{QStringLiteral("a.mp3"), QStringLiteral("b.ogg"), QStringLiteral("c.m4a"),
                            QStringLiteral("d.wav")};
    engine->setGapless(false);
    const QList<Snapshot> without = playThrough(names, 8);
    engine->setGapless(true);
    const QList<Snapshot> with = playThrough(names, 8);
    EXPECT_EQ(with, without);
    EXPECT_EQ(with.last().current, QStringLiteral("d.wav")); // the end of the queue
    EXPECT_FALSE(with.last().playing);
    EXPECT_EQ(with.last().history, (std::vector<int>{0, 1, 2, 3, 0, 1, 2}));
}

TEST_F(GaplessEngine, TheNextPlayerIsJoinedAndTakesOverWithoutReopening)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
    player().setVolume(0.3);
    playAndSettle(tracks[0], tracks);
    ASSERT_TRUE(waitFor([&] { return prepared() != nullptr; }));
    FakeFilePlayer* next = prepared();
    EXPECT_EQ(next->url, tracks[1].url());
    EXPECT_EQ(audio().joinedNext(), next);
    EXPECT_FALSE(next->playing); // it waits for the boundary
    player().setVolume(0.6);
    EXPECT_FLOAT_EQ(next->volume, 0.6F);

    const int opens = players.opens;
    audio().finish(true);
    QCoreApplication::processEvents(); // the end's own task
    settle();
    EXPECT_EQ(player().audio.get(), next);
    EXPECT_TRUE(next->playing);
    EXPECT_EQ(currentTitle(), QStringLiteral("b.mp3"));
    EXPECT_FALSE(player().loading());
    // The track after it is prepared in turn.
    ASSERT_TRUE(waitFor([&] { return prepared() != nullptr; }));
    EXPECT_EQ(prepared()->url, tracks[2].url());
    EXPECT_EQ(players.opens, opens + 1);
}

TEST_F(GaplessEngine, APlayerThatCannotJoinStartsTheMomentTheTrackEnds)
{
    players.joins = false; // another sample rate, say
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    playAndSettle(tracks[0], tracks);
    ASSERT_TRUE(waitFor([&] { return prepared() != nullptr; }));
    FakeFilePlayer* next = prepared();
    EXPECT_FALSE(next->playing);
    FakeFilePlayer& first = audio();
    first.finish(true);
    QCoreApplication::processEvents(); // the end's own task
    EXPECT_TRUE(next->playing);
    settle();
    EXPECT_EQ(player().audio.get(), next);
    EXPECT_TRUE(player().playing());
    EXPECT_EQ(players.isAlive(0), nullptr);
}

TEST_F(GaplessEngine, UserActionsDiscardWhatWasPreparedAndDecideAgain)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.ogg"), QStringLiteral("c.mp3")});
    const struct {
        const char* name;
        std::function<void(Player&)> act;
        // What is prepared next, or nothing.
        QString preparedAfter;
    } cases[] = {
        {"seek", [](Player& p) { p.seek(0.5); }, QStringLiteral("b.ogg")},
        {"select", [&](Player& p) { p.select(tracks[2], tracks); }, QStringLiteral("b.ogg")},
        {"next", [](Player& p) { p.next(); }, QStringLiteral("c.mp3")},
        {"previous", [](Player& p) { p.previous(); }, QStringLiteral("b.ogg")},
        {"play", [&](Player& p) { p.play(tracks[2], tracks); }, QString()},
        {"repeat-all", [](Player& p) { p.setRepeatAll(true); }, QStringLiteral("b.ogg")},
        {"queue changed", [&](Player& p) {
             p.queue = QList<Track>{tracks[0], tracks[2]};
             p.setLibrary(p.queue);
         }, QStringLiteral("c.mp3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player().setRepeatAll(false);
        playAndSettle(tracks[0], tracks);
        ASSERT_TRUE(waitFor([&] { return prepared() != nullptr; }));
        const qsizetype preparedIndex = players.count() - 1;
        const QStringList decoded = decoder.produced();
        ASSERT_FALSE(decoded.isEmpty());

        c.act(player());
        settle();
        EXPECT_EQ(players.isAlive(preparedIndex), nullptr);
        // The decoded file of the discarded track is gone with it.
        EXPECT_FALSE(QFile::exists(decoded.last()));
        if (c.preparedAfter.isEmpty()) {
            QCoreApplication::processEvents();
            EXPECT_EQ(prepared(), nullptr);
        } else {
            ASSERT_TRUE(waitFor([&] { return prepared() != nullptr; }));
            const QUrl expected = QUrl::fromLocalFile(QStringLiteral("/music/") + c.preparedAfter);
            if (c.preparedAfter.endsWith(QLatin1String(".ogg")))
                EXPECT_TRUE(QFile::exists(prepared()->url.toLocalFile()));
            else
                EXPECT_EQ(prepared()->url, expected);
        }
        player().stopPlayback();
    }
}

TEST_F(GaplessEngine, AShufflePickIsDrawnAheadAndKept)
{
    QStringList names;
    for (int i = 0; i < 8; ++i)
        names.append(QStringLiteral("%1.mp3").arg(i));
    const auto tracks = list(names);
    player().setShuffle(true);
    playAndSettle(tracks[0], tracks);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(waitFor([&] { return prepared() != nullptr; }));
        const QUrl pick = prepared()->url;
        EXPECT_NE(pick, audio().url);
        endCurrentTrack(true);
        EXPECT_EQ(audio().url, pick);
        EXPECT_EQ(player().queue.at(player().queueIndex).url(), pick);
    }
    EXPECT_EQ(player().history.size(), 5);
}

TEST_F(GaplessEngine, ANextTrackThatFailsToOpenFailsAtTheBoundaryAsWithoutGaplessPlayback)
{
    const auto tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    players.openFailures.insert(tracks[1].url(), QStringLiteral("The file is damaged."));
    playAndSettle(tracks[0], tracks);
    ASSERT_TRUE(waitFor([&] { return players.opens == 2; }));
    EXPECT_FALSE(player().alert()); // not before the boundary
    endCurrentTrack(false);
    EXPECT_EQ(player().alert(), QStringLiteral("Couldn’t play b.mp3. The file is damaged."));
    EXPECT_EQ(currentTitle(), QStringLiteral("b.mp3"));
    EXPECT_FALSE(player().audio);
}
