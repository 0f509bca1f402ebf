#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace lyrio {

// Scales decoded float samples (full scale ±1) by a linear gain and rounds
// them to the device's 16 bits, clipping only there: a lossy decode that
// exceeds full scale keeps its peaks through a gain that brings them back.
// `into` is resized to the samples' count.
void scaleTo16Bit(std::span<const float> samples, float gain, std::vector<qint16>& into);

// Scales 16-bit samples in place by a volume of 0–1; 1 leaves them as they
// are.
void applyVolume(std::span<qint16> samples, float volume);

} // namespace lyrio
