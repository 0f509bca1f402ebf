#include "platform/pcmchain.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lyrio;

namespace {

constexpr PcmFormat stereo { 44100, 2 };

// A stream holding `frames` frames of `value`, finished.
struct FilledStream {
    FilledStream(qsizetype frames, qint16 value)
        : stream(stereo, frames)
    {
        EXPECT_TRUE(stream.write(std::vector<qint16>(size_t(frames * 2), value), 0));
        stream.finish(true, 0);
    }
    PcmStream stream;
};

// The chain of a first stream of 100 frames and a next one of 50, with the
// ends it reports (-1 for a handed-over end, 1 for the last one).
struct TwoStreams {
    TwoStreams()
        : chain(first.stream, [this](PcmStream::End end) { ends.push_back(end.handedOver ? -1 : 1); })
    {
        EXPECT_TRUE(chain.append(next.stream, [this](PcmStream::End) { ends.push_back(2); }));
    }

    qsizetype read(qsizetype frames)
    {
        std::vector<qint16> into(size_t(frames * 2));
        return chain.read(into);
    }

    FilledStream first { 100, 1 };
    FilledStream next { 50, 2 };
    std::vector<int> ends;
    PcmChain chain;
};

} // namespace

// The frame an end waits for: none while the stream read goes on, the
// first stream's last frame once reading moved past it, the last frame
// handed out once nothing is left.
TEST(PcmChain, EachEndIsDueWithItsLastFrame)
{
    TwoStreams two;
    EXPECT_EQ(two.read(60), 60);
    EXPECT_FALSE(two.chain.dueFrame());
    EXPECT_FALSE(two.chain.exhausted());
    EXPECT_EQ(two.read(60), 60);
    EXPECT_EQ(two.chain.dueFrame(), 100);
    EXPECT_FALSE(two.chain.reportEnds(21));
    EXPECT_TRUE(two.ends.empty());
    EXPECT_FALSE(two.chain.reportEnds(20));
    EXPECT_EQ(two.ends, std::vector<int> { -1 });
    EXPECT_EQ(two.read(60), 30);
    EXPECT_TRUE(two.chain.exhausted());
    EXPECT_EQ(two.chain.dueFrame(), 150);
    EXPECT_TRUE(two.chain.reportEnds(0));
    EXPECT_EQ(two.ends, (std::vector<int> { -1, 2 }));
}

// Frames handed out of a stream that is taken off the chain are taken back:
// the output hands out its next frames in their place, and the stream
// before is the last one again.
TEST(PcmChain, RemovingAStreamAlreadyReadTakesItsFramesBack)
{
    TwoStreams two;
    EXPECT_EQ(two.read(130), 130);
    EXPECT_EQ(two.chain.remove(two.next.stream), 30);
    EXPECT_EQ(two.chain.framesOut(), 100);
    EXPECT_TRUE(two.chain.exhausted());
    EXPECT_EQ(two.chain.dueFrame(), 100);
    EXPECT_FALSE(two.chain.reportEnds(1));
    EXPECT_TRUE(two.chain.reportEnds(0));
    EXPECT_EQ(two.ends, std::vector<int> { 1 });
    EXPECT_EQ(two.chain.remove(two.first.stream), 0);
    EXPECT_TRUE(two.chain.isEmpty());
}
