/*
 * Checks that a bounded PcmStream carries every frame once and in order between a writer thread
 * and a reader thread, with capacities smaller than, equal to or larger than the write and read
 * sizes. The writer writes whole blocks, then finishes the stream. The reader drains with a short
 * wait per read until all frames arrive or ten seconds pass. It then closes the stream before
 * joining, so a writer still waiting for room gets a failed write and returns.
 */
#include "platform/pcmstream.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace lyrio;
using namespace std::chrono_literals;

namespace {

struct Flow {
    const char* name;
    qsizetype capacityFrames;
    qsizetype writeFrames; // per write
    qsizetype readFrames;  // per read
};

class PcmStreamFlow : public testing::TestWithParam<Flow> {};

// The writer waits for room, the reader drains in its own steps: every frame
// arrives once and in order, whatever the sizes, and neither side is left
// waiting for the other.
TEST_P(PcmStreamFlow, EveryFrameArrivesInOrder)
{
    const Flow flow = GetParam();
    constexpr qsizetype total = 20000;
    PcmStream stream(PcmFormat{44100, 2}, flow.capacityFrames);
    std::thread writer([&] {
        std::vector<qint16> block;
        for (qsizetype first = 0; first < total; first += flow.writeFrames) {
            block.clear();
            // Each frame holds its index modulo 30000 on both channels, which stays within qint16:
            // frame 30005 holds 5.
            for (qsizetype frame = first; frame < std::min(total, first + flow.writeFrames); ++frame)
                block.insert(block.end(), 2, qint16(frame % 30000));
            if (!stream.write(block, 0))
                return;
        }
        stream.finish(true, 0);
    });

    std::vector<qint16> into(size_t(flow.readFrames * 2));
    qsizetype received = 0;
    bool inOrder = true;
    const QDeadlineTimer deadline(10000);
    while (received < total && !deadline.hasExpired()) {
        // A read can return zero frames once the 5 ms wait runs out.
        const qsizetype read = stream.read(into, 5ms);
        for (qsizetype i = 0; i < read; ++i) {
            const auto expected = qint16((received + i) % 30000);
            inOrder = inOrder && into[size_t(2 * i)] == expected && into[size_t(2 * i + 1)] == expected;
        }
        received += read;
    }
    // Closing first lets the join end even if the reader gave up early.
    stream.close();
    writer.join();

    EXPECT_EQ(received, total);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(stream.end().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PcmStreamFlow,
    testing::Values(Flow{"oneFrameBuffer", 1, 7, 3}, Flow{"oddBuffer", 5, 3, 2},
                    Flow{"writesLargerThanTheBuffer", 64, 1000, 16}, Flow{"readsOfOneFrame", 256, 100, 1},
                    Flow{"readsLargerThanTheBuffer", 100, 30, 500}, Flow{"player", 8192, 1152, 882}),
    [](const testing::TestParamInfo<Flow>& param) { return std::string(param.param.name); });

} // namespace
