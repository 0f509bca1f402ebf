/*
 * Converts between LUFS and per-block energies and applies BS.1770's two-stage gate. The overload
 * for stored blocks decodes each non-silent hundredth-LU block back into an energy, pools the
 * blocks of all tracks and passes them to the energy overload, so both share one gating path.
 */
#include "loudness/loudnessmeasurement.h"

#include <algorithm>
#include <vector>

namespace lyrio {

namespace {

constexpr double absoluteGate = -70.0;
constexpr double relativeGate = -10.0;
// BS.1770's offset between the mean square of the weighted signal and LUFS.
constexpr double offset = -0.691;

} // namespace

BlockLoudness toBlockLoudness(double lufs)
{
    // The negated comparison also sends NaN to silentBlock, and any real value at or above −70
    // becomes at least −7000, far from the sentinel.
    if (!(lufs >= absoluteGate))
        return silentBlock;
    // The cap at 300 LUFS keeps the rounded value at 30000 or less, inside qint16; −23.456 LUFS is
    // stored as −2346.
    return BlockLoudness(std::lround(std::min(lufs, 300.0) * 100.0));
}

double energyOf(double lufs)
{
    return std::pow(10.0, (lufs - offset) / 10.0);
}

double loudnessOf(double energy)
{
    return 10.0 * std::log10(energy) + offset;
}

double gatedLoudness(std::span<const double> energies)
{
    const double absoluteThreshold = energyOf(absoluteGate);
    double sum = 0;
    qint64 count = 0;
    for (const double e : energies)
        if (e >= absoluteThreshold) {
            sum += e;
            ++count;
        }
    if (count == 0)
        return -std::numeric_limits<double>::infinity();
    // 10^(−10/10) is 0.1, so a block must reach a tenth of the mean energy of the blocks that
    // passed the first gate. The loudest of those blocks is never below either threshold, so
    // gatedCount is at least one.
    const double relativeThreshold = std::max(absoluteThreshold, sum / double(count) * std::pow(10.0, relativeGate / 10.0));
    double gatedSum = 0;
    qint64 gatedCount = 0;
    for (const double e : energies)
        if (e >= relativeThreshold) {
            gatedSum += e;
            ++gatedCount;
        }
    return loudnessOf(gatedSum / double(gatedCount));
}

double gatedLoudness(std::span<const std::span<const BlockLoudness>> tracks)
{
    std::vector<double> energies;
    for (const auto blocks : tracks)
        for (const BlockLoudness block : blocks)
            if (block != silentBlock)
                energies.push_back(energyOf(block / 100.0));
    return gatedLoudness(energies);
}

} // namespace lyrio
