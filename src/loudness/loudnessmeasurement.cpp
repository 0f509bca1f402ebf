#include "loudness/loudnessmeasurement.h"

#include <algorithm>

namespace lyrio {

namespace {

constexpr double absoluteGate = -70.0;
constexpr double relativeGate = -10.0;
// BS.1770's offset between the mean square of the weighted signal and LUFS.
constexpr double offset = -0.691;

double energy(BlockLoudness block)
{
    return std::pow(10.0, (block / 100.0 - offset) / 10.0);
}

} // namespace

BlockLoudness toBlockLoudness(double lufs)
{
    if (!(lufs >= absoluteGate))
        return silentBlock;
    return BlockLoudness(std::lround(std::min(lufs, 300.0) * 100.0));
}

double gatedLoudness(std::span<const std::span<const BlockLoudness>> tracks)
{
    double sum = 0;
    qint64 count = 0;
    for (const auto blocks : tracks)
        for (const BlockLoudness block : blocks)
            if (block != silentBlock) {
                sum += energy(block);
                ++count;
            }
    if (count == 0)
        return -std::numeric_limits<double>::infinity();
    const double threshold = sum / double(count) * std::pow(10.0, relativeGate / 10.0);
    double gatedSum = 0;
    qint64 gatedCount = 0;
    for (const auto blocks : tracks)
        for (const BlockLoudness block : blocks)
            if (block != silentBlock) {
                const double e = energy(block);
                if (e >= threshold) {
                    gatedSum += e;
                    ++gatedCount;
                }
            }
    return 10.0 * std::log10(gatedSum / double(gatedCount)) + offset;
}

} // namespace lyrio
