#include "playback/queueplan.h"

#include <gtest/gtest.h>

using namespace lyrio;

TEST(QueuePlan, NextPosition)
{
    struct Case {
        int index;
        int count;
        bool shuffle;
        bool repeatAll;
        int drawn; // what the random generator returns
        std::optional<int> expected;
    };
    const Case cases[] = {
        {0, 3, false, false, 0, 1},
        {2, 3, false, false, 0, std::nullopt},    // end of the queue
        {2, 3, false, true, 0, 0},                // repeat-all wraps
        {-1, 3, false, false, 0, 0},              // after the current track was removed
        {1, 3, true, false, 0, 2},                // shuffle: any other position…
        {1, 3, true, false, 1, 0},                //  …wrapping past the end
        {2, 3, true, false, 1, 1},
        {-1, 3, true, false, 1, 1},
        {0, 1, true, false, 0, std::nullopt},     // one track: shuffle plays no part
        {0, 1, true, true, 0, 0},
        {0, 0, false, true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        int bound = -1;
        const auto random = [&](int b) {
            bound = b;
            return c.drawn;
        };
        EXPECT_EQ(nextPosition(c.index, c.count, c.shuffle, c.repeatAll, random), c.expected)
            << c.index << " of " << c.count << (c.shuffle ? " shuffled" : "") << (c.repeatAll ? " repeating" : "");
        if (c.shuffle && c.count >= 2) {
            EXPECT_EQ(bound, c.count - 1);
        }
    }
}

TEST(QueuePlan, PreviousPosition)
{
    QList<int> history{0, 2};
    EXPECT_EQ(previousPosition(1, 3, history), 2);
    EXPECT_EQ(history, QList<int>{0});
    EXPECT_EQ(previousPosition(2, 3, history), 0);
    EXPECT_TRUE(history.isEmpty());
    EXPECT_EQ(previousPosition(2, 3, history), 1);
    EXPECT_EQ(previousPosition(0, 3, history), 0);
    EXPECT_EQ(previousPosition(-1, 3, history), 0);
    EXPECT_EQ(previousPosition(5, 3, history), 2); // a queue shortened behind it
}
