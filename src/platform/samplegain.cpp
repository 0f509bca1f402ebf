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

void applyVolume(std::span<qint16> samples, float volume)
{
    if (volume >= 1.0F)
        return;
    // Fixed point keeps the loop vectorisable on the output's thread.
    const qint32 scale = qint32(std::lrint(std::clamp(volume, 0.0F, 1.0F) * 32768.0F));
    for (qint16& sample : samples)
        sample = qint16((qint32(sample) * scale) >> 15);
}

} // namespace lyrio
