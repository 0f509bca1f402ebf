#pragma once

#include <QList>

#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace lyrio {

// Block loudness as stored: the loudness of 400 ms of audio in hundredths
// of a LU, one block every 100 ms. Blocks quieter than the absolute gate
// (−70 LUFS) never count towards a loudness and are stored as `silentBlock`.
using BlockLoudness = qint16;
inline constexpr BlockLoudness silentBlock = std::numeric_limits<qint16>::min();
[[nodiscard]] BlockLoudness toBlockLoudness(double lufs);

// What the analysis of one file measured (BS.1770 / EBU R128).
struct LoudnessMeasurement {
    // LUFS; −infinity when every block is below the absolute gate.
    double integrated = -std::numeric_limits<double>::infinity();
    // Linear, full scale 1 (lossy decodes exceed it). The true peak is the
    // peak of the 4× oversampled signal; absent when it was not measured.
    double samplePeak = 0;
    std::optional<double> truePeak;
    // Shared when copied: a library's entries are copied for each save.
    QList<BlockLoudness> blocks;
};

// The integrated loudness of blocks pooled from any number of tracks with
// the two-stage gating of BS.1770 (absolute gate −70 LUFS, relative gate
// 10 LU below the loudness of the blocks above it): an album's loudness
// from its tracks' stored blocks, without decoding them again. LUFS;
// −infinity when no block passes the absolute gate.
[[nodiscard]] double gatedLoudness(std::span<const std::span<const BlockLoudness>> tracks);
// The same gating over blocks given as the mean square of their weighted
// signal, exactly as measured.
[[nodiscard]] double gatedLoudness(std::span<const double> energies);
// A block's mean square of the weighted signal, and its loudness in LUFS.
[[nodiscard]] double energyOf(double lufs);
[[nodiscard]] double loudnessOf(double energy);

} // namespace lyrio
