// The loudness gain of each track as the engine starts or prepares it, on
// fake players.
#include "enginefixture.h"

#include <QPromise>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// Replaces the engine's track gain source with one that records each call as a Request. Its future
// stays pending until a test calls answer, so each test decides when each gain arrives and what it
// is.
class GainEngine : public EngineFixture {
protected:
    // One call to the gain source. previous and following hold an empty string when the engine
    // passed no neighbouring track.
    struct Request {
        QString track;
        QString previous;
        QString following;
        std::shared_ptr<QPromise<float>> answer;
    };

    void SetUp() override
    {
        EngineFixture::SetUp();
        players.duration = 2; // the next track is prepared at once
        engine->setTrackGainSource(
            [this](const Track& track, const std::optional<Track>& previous, const std::optional<Track>& following) {
                auto promise = std::make_shared<QPromise<float>>();
                // Started but unfinished, so the engine sees a gain still being decided until
                // answer finishes it.
                promise->start();
                requests.append({ track.title(), previous ? previous->title() : QString(),
                    following ? following->title() : QString(), promise });
                return promise->future();
            });
    }

    static void answer(const Request& request, float gain)
    {
        // The result goes in before finish, so the future is ready and holds the gain by the time
        // the engine is told it has finished.
        request.answer->addResult(gain);
        request.answer->finish();
    }

    QList<Request> requests;
};

} // namespace

TEST_F(GainEngine, ATrackStartsOnceItsGainIsDecidedAndPlaysAtIt)
{
    const auto tracks = list({ QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3") });
    player().play(tracks[0], tracks);
    ASSERT_TRUE(waitFor([&] { return !requests.isEmpty(); }));
    EXPECT_EQ(requests[0].track, QStringLiteral("a.mp3"));
    // The first track of a fresh start has no previous track, which shows as an empty title.
    EXPECT_EQ(requests[0].previous, QString());
    EXPECT_EQ(requests[0].following, QStringLiteral("b.mp3"));
    // Even after pending events run, the track is still loading and no player is opened: opening
    // waits for the gain.
    QCoreApplication::processEvents();
    EXPECT_TRUE(player().loading());
    EXPECT_EQ(players.count(), 0);

    answer(requests[0], 0.5F);
    settle();
    ASSERT_TRUE(player().audio);
    EXPECT_FLOAT_EQ(audio().trackGain, 0.5F);
    EXPECT_TRUE(player().playing());
}

TEST_F(GainEngine, ThePreparedNextTrackHasItsGainBeforeItIsJoined)
{
    const auto tracks = list({ QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3") });
    player().play(tracks[0], tracks);
    ASSERT_TRUE(waitFor([&] { return !requests.isEmpty(); }));
    answer(requests[0], 0.5F);
    settle();
    // The request for the next track comes only after the first track has started with its gain.
    ASSERT_TRUE(waitFor([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests[1].track, QStringLiteral("b.mp3"));
    EXPECT_EQ(requests[1].previous, QStringLiteral("a.mp3"));
    EXPECT_EQ(requests[1].following, QStringLiteral("c.mp3"));
    // Not opened before its gain is known.
    const QDeadlineTimer moment(200);
    ASSERT_TRUE(waitFor([&] { return moment.hasExpired(); }));
    // After 200 ms only the current player exists, so the prepared one is not opened while its
    // gain is pending.
    EXPECT_EQ(players.count(), 1);

    answer(requests[1], 2.0F);
    ASSERT_TRUE(waitFor([&] { return players.count() == 2; }));
    FakeFilePlayer* next = players.last();
    EXPECT_FLOAT_EQ(next->trackGain, 2.0F);
    EXPECT_EQ(audio().joinedNext(), next);
    // The current player keeps its own gain of 0.5 while the joined next player has 2.0.
    EXPECT_FLOAT_EQ(audio().trackGain, 0.5F);
}

TEST_F(GainEngine, AStartSupersededWhileItsGainIsDecidedDoesNothing)
{
    const auto tracks = list({ QStringLiteral("a.mp3"), QStringLiteral("b.mp3") });
    player().play(tracks[0], tracks);
    ASSERT_TRUE(waitFor([&] { return !requests.isEmpty(); }));
    // A second start arrives before the first one's gain is answered.
    player().play(tracks[1], tracks);
    ASSERT_TRUE(waitFor([&] { return requests.size() == 2; }));
    // The superseded track is still passed as the previous one.
    EXPECT_EQ(requests[1].previous, QStringLiteral("a.mp3"));
    // The stale gain is answered first, yet only one player is ever opened and it plays b.mp3 at
    // 0.25.
    answer(requests[0], 0.5F);
    answer(requests[1], 0.25F);
    settle();
    EXPECT_EQ(players.count(), 1);
    EXPECT_EQ(currentTitle(), QStringLiteral("b.mp3"));
    EXPECT_FLOAT_EQ(audio().trackGain, 0.25F);
}
