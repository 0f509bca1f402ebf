// File players joined one after another on one output (the null output).
#include "splitsine.h"
#include "tappedplayer.h"

#include <mutex>

using namespace lyrio;
using namespace lyrio::test;

namespace {

QStringList splitFiles(const QString& extension)
{
    return {splitFile(1, extension), splitFile(2, extension), splitFile(3, extension)};
}

// Three players of the split-sine parts, the first one tapped.
struct SplitQueue {
    explicit SplitQueue(const QString& extension) : SplitQueue(splitFiles(extension)) {}
    explicit SplitQueue(const QStringList& files)
    {
        for (int part = 1; part <= 3; ++part) {
            auto player = openNullAudioFilePlayer(QUrl::fromLocalFile(files.at(part - 1)),
                                                  [this](std::span<const qint16> block) {
                                                      std::lock_guard lock(mutex);
                                                      samples.insert(samples.end(), block.begin(), block.end());
                                                  });
            player->setFinishedHandler([this, part](AudioFilePlayer*, bool success) {
                ends.append(QStringLiteral("%1:%2").arg(part).arg(success));
            });
            players.push_back(std::move(player));
        }
    }

    [[nodiscard]] std::vector<qint16> played()
    {
        std::lock_guard lock(mutex);
        return samples;
    }

    // Joins the three, plays them through and waits for the third's end.
    void playChained()
    {
        ASSERT_TRUE(players[0]->chainNext(*players[1]));
        ASSERT_TRUE(players[1]->chainNext(*players[2]));
        ASSERT_TRUE(players[0]->play());
        ASSERT_TRUE(waitFor([&] { return ends.size() == 3; }));
        EXPECT_EQ(ends, (QStringList{QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("3:1")}));
        EXPECT_FALSE(players[2]->isPlaying());
    }

    std::mutex mutex;
    std::vector<qint16> samples;
    QStringList ends;
    std::vector<std::unique_ptr<AudioFilePlayer>> players; // last: their threads use the members above
};

} // namespace

TEST(GaplessChain, SplitSinePlaysBackAsTheSource)
{
    const auto source = splitSource();
    ASSERT_EQ(qsizetype(source.size()), splitSourceFrames * 2);
    std::vector<SplitFormat> formats(std::begin(splitFormats), std::end(splitFormats));
    formats.insert(formats.end(), std::begin(decodedSplitFormats), std::end(decodedSplitFormats));
    for (const SplitFormat& format : formats) {
        const QString extension = QString::fromLatin1(format.extension);
        SCOPED_TRACE(format.extension);
        SplitQueue queue(extension);
        queue.playChained();

        // Delay and padding removed: exactly the source's length, every
        // sample where the source has it, and nothing but the codec's own
        // error at the cuts.
        const auto played = queue.played();
        EXPECT_EQ(qsizetype(played.size()) / 2, splitSourceFrames);
        EXPECT_TRUE(played == splitPartsDecodedAlone(extension));
        const Deviation deviation = largestDeviation(played, source, format.edge);
        EXPECT_LE(deviation.largest, format.elsewhere) << "at frame " << deviation.frame;
    }
}

// Each Opus part starts with its encoder's pre-skip, which the decoder
// drops, and ends where its last granule says, short of the last packet's
// end: exact to the sample, the three are the source again. Further than
// 43 ms from a cut the codec's own error stays within 130 steps of the
// source; one sample lost or added at a cut moves the wave after it by
// about 800.
TEST(GaplessChain, OpusPartsTrimmedToTheSampleJoinToTheSource)
{
    const auto source = decodedFile(fixture(QStringLiteral("split48-source.wav")));
    ASSERT_EQ(qsizetype(source.size()), split48SourceFrames * 2);
    const QStringList files{split48File(1), split48File(2), split48File(3)};
    SplitQueue queue(files);
    queue.playChained();

    const auto played = queue.played();
    EXPECT_EQ(qsizetype(played.size()) / 2, split48SourceFrames);
    std::vector<qint16> alone;
    for (const QString& file : files) {
        const auto samples = decodedFile(file);
        alone.insert(alone.end(), samples.begin(), samples.end());
    }
    EXPECT_TRUE(played == alone);
    const Deviation deviation = largestDeviation(played, source, 2048, 0, split48Cuts);
    EXPECT_LE(deviation.largest, 300) << "at frame " << deviation.frame;
    // The players' lengths are those of the parts, pre-skip left out.
    for (int part = 0; part < 3; ++part)
        EXPECT_DOUBLE_EQ(queue.players[size_t(part)]->duration(),
                         double(split48Cuts[part + 1] - split48Cuts[part]) / 48000);
}

TEST(GaplessChain, PositionsFollowEachPlayer)
{
    SplitQueue queue(QStringLiteral("wav"));
    auto& players = queue.players;
    ASSERT_TRUE(players[0]->chainNext(*players[1]));
    // Paused before the boundary: the next player is paused with it.
    EXPECT_FALSE(players[1]->isPlaying());
    ASSERT_TRUE(players[0]->play());
    EXPECT_TRUE(players[1]->isPlaying());
    ASSERT_TRUE(waitFor([&] { return queue.ends.size() == 2; }));
    EXPECT_NEAR(players[0]->currentTime(), 88211.0 / 44100, 1e-6);
    EXPECT_NEAR(players[1]->currentTime(), 86789.0 / 44100, 1e-6);
    EXPECT_NEAR(players[2]->currentTime(), 0, 1e-6);
    EXPECT_EQ(qsizetype(queue.played().size()) / 2, 88211 + 86789);
}

TEST(GaplessChain, ANextPlayerDestroyedBeforeTheBoundaryUndoesTheJoin)
{
    SplitQueue queue(QStringLiteral("wav"));
    auto& players = queue.players;
    ASSERT_TRUE(players[0]->chainNext(*players[1]));
    players[1].reset();
    ASSERT_TRUE(players[0]->play());
    ASSERT_TRUE(waitFor([&] { return !queue.ends.isEmpty(); }));
    EXPECT_EQ(queue.ends, QStringList{QStringLiteral("1:1")});
    EXPECT_EQ(qsizetype(queue.played().size()) / 2, 88211);
    EXPECT_FALSE(players[0]->isPlaying());
    // The third one was never joined: it plays on its own output.
    ASSERT_TRUE(players[2]->play());
    ASSERT_TRUE(waitFor([&] { return queue.ends.size() == 2; }));
}

TEST(GaplessChain, OnlyPlayersOfOneFormatThatWereNeverStartedJoin)
{
    auto stereo = openNullAudioFilePlayer(TappedPlayer::url(QStringLiteral("tagged.wav")));
    auto mono = openNullAudioFilePlayer(TappedPlayer::url(QStringLiteral("plain.wav")));
    auto started = openNullAudioFilePlayer(TappedPlayer::url(QStringLiteral("tagged.mp3")));
    EXPECT_FALSE(stereo->chainNext(*mono));
    EXPECT_FALSE(stereo->chainNext(*stereo));
    ASSERT_TRUE(started->play());
    EXPECT_FALSE(stereo->chainNext(*started));

    // Too late: the first one's end was already reported.
    TappedPlayer first(QStringLiteral("tagged.wav"));
    ASSERT_TRUE(first.playToEnd());
    auto late = openNullAudioFilePlayer(TappedPlayer::url(QStringLiteral("tagged.wav")));
    EXPECT_FALSE(first.player->chainNext(*late));
}

TEST(GaplessChain, AnM4AWithoutEditListEndsWhereItsITunesGaplessInformationSays)
{
    const auto alone = decodedFile(fixture(QStringLiteral("split-1-itunes.m4a")));
    const auto source = splitSource();
    ASSERT_EQ(qsizetype(alone.size()) / 2, splitCuts[1]);
    const Deviation deviation = largestDeviation(alone, source, 2048);
    EXPECT_LE(deviation.largest, 150) << "at frame " << deviation.frame;
    FfmpegDecoder decoder(fixture(QStringLiteral("split-1-itunes.m4a")));
    EXPECT_DOUBLE_EQ(decoder.duration(), double(splitCuts[1]) / 44100);
}

TEST(GaplessChain, TracksOfDifferentGainJoinWithoutAClick)
{
    const auto source = splitSource();
    SplitQueue queue(QStringLiteral("wav"));
    auto& players = queue.players;
    const float gains[] = {1.0F, 0.5F, 0.8F};
    for (size_t part = 0; part < 3; ++part)
        players[part]->setTrackGain(gains[part]);
    ASSERT_TRUE(players[0]->chainNext(*players[1]));
    ASSERT_TRUE(players[1]->chainNext(*players[2]));
    ASSERT_TRUE(players[0]->play());
    ASSERT_TRUE(waitFor([&] { return queue.ends.size() == 3; }));

    // Each part at its own gain from its first frame to its last.
    const auto played = queue.played();
    std::vector<qint16> expected;
    for (int part = 1; part <= 3; ++part) {
        const auto samples = decodedFile(splitFile(part, QStringLiteral("wav")), gains[part - 1]);
        expected.insert(expected.end(), samples.begin(), samples.end());
    }
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
    // Undone, the gains give back one continuous sine: nothing lost, added
    // or moved at a cut, where a click would be.
    for (size_t i = 0; i < played.size(); ++i) {
        const auto frame = qsizetype(i / 2);
        const size_t part = frame < splitCuts[1] ? 0 : frame < splitCuts[2] ? 1 : 2;
        ASSERT_LE(std::abs(played[i] / gains[part] - source[i]), 1.0F / gains[part] + 0.5F) << "at frame " << frame;
    }
}
