#pragma once

#include <QString>

#include <vector>

namespace lyrio::test {

// Interleaved float test signals (full scale ±1) and the files they are
// written to.
struct Signal {
    int rate = 44100;
    int channels = 2;
    std::vector<float> samples;
};

// A sine in every channel; `phase` in radians.
[[nodiscard]] Signal sine(double frequency, double amplitude, double seconds, double phase = 0);
// Pink noise (−3 dB per octave), independent per channel, reproducible by
// seed; `amplitude` is the white source's.
[[nodiscard]] Signal pinkNoise(double amplitude, double seconds, unsigned seed);
[[nodiscard]] Signal silence(double seconds);
// The signal scaled by a gain in dB.
[[nodiscard]] Signal scaled(Signal signal, double decibels);

// Writes a WAV of 32-bit float samples (or 16-bit ones); returns the path.
QString writeWav(const QString& path, const Signal& signal, bool sixteenBit = false);

// Integrated loudness by an independent meter (FFmpeg's ebur128 filter),
// LUFS with three decimals.
[[nodiscard]] double referenceLoudness(const QString& path);

} // namespace lyrio::test
