#include "platform/samplegain.h"

#include <algorithm>
#include <cmath>

namespace lyrio {

void scaleTo16Bit(std::span<const float> samples, float gain, std::vector<qint16>& into)
{
    into.resize(samples.size());
    // As FFmpeg's own conversion rounds: full scale is 32768, so a 16-bit
    // source comes back unchanged at a gain of 1.
    const float scale = 32768.0F * gain;
    std::transform(samples.begin(), samples.end(), into.begin(),
        [scale](float sample) { return qint16(std::clamp(std::lrintf(sample * scale), -32768L, 32767L)); });
}

} // namespace lyrio
