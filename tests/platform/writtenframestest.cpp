#include "platform/writtenframes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace lyrio;

namespace {

// Stereo frames numbered from `first`, each sample holding its number.
std::vector<qint16> frames(qint64 first, qint64 count)
{
    std::vector<qint16> samples;
    for (qint64 frame = first; frame < first + count; ++frame)
        samples.insert(samples.end(), 2, qint16(frame));
    return samples;
}

std::vector<qint16> copied(const WrittenFrames& written, qint64 from, qint64 count)
{
    std::vector<qint16> samples(size_t(count * 2));
    written.copy(from, samples);
    return samples;
}

struct Appends {
    const char* name;
    std::vector<qint64> blocks; // frames per append
    qint64 begin; // the oldest frame kept afterwards
};

class WrittenFramesKept : public testing::TestWithParam<Appends> { };

// Whatever the sizes, the newest frames, up to the capacity of ten, come
// back as they went in, across the ring's wrap.
TEST_P(WrittenFramesKept, TheNewestFramesComeBackAsTheyWentIn)
{
    WrittenFrames written(10, 2);
    qint64 end = 0;
    for (const qint64 count : GetParam().blocks) {
        written.append(frames(end, count));
        end += count;
    }
    EXPECT_EQ(written.end(), end);
    EXPECT_EQ(written.begin(), GetParam().begin);
    EXPECT_EQ(copied(written, written.begin(), end - written.begin()), frames(written.begin(), end - written.begin()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WrittenFramesKept,
    testing::Values(Appends { "fewerThanFit", { 3, 4 }, 0 }, Appends { "exactlyFull", { 10 }, 0 },
        Appends { "wrapping", { 7, 6 }, 3 }, Appends { "manyWraps", { 4, 9, 5, 8 }, 16 },
        Appends { "oneLargerThanAll", { 2, 25 }, 17 }),
    [](const testing::TestParamInfo<Appends>& param) { return std::string(param.param.name); });

// A cut gives up what lies behind it; what comes next takes its place.
TEST(WrittenFrames, ACutIsOverwrittenByWhatFollows)
{
    WrittenFrames written(10, 2);
    written.append(frames(0, 8));
    written.cut(5);
    EXPECT_EQ(written.end(), 5);
    auto later = frames(100, 4);
    written.append(later);
    EXPECT_EQ(written.end(), 9);
    auto expected = frames(0, 5);
    expected.insert(expected.end(), later.begin(), later.end());
    EXPECT_EQ(copied(written, 0, 9), expected);
    written.forget();
    EXPECT_EQ(written.begin(), written.end());
}

} // namespace
