#pragma once

#include "cdimport/cdtoc.h"

#include <QString>

namespace lyrio {

class SettingsStore;

// The settings of reading discs, with their keys and defaults.
struct DiscSettings {
    // Drives differ from each other by at most a few hundred samples;
    // anything beyond five sectors is a typing error.
    static constexpr int largestReadOffset = 5 * samplesPerSector;

    // The drive's read offset in samples, which the user enters (the
    // offsets of known drives are not reachable offline); 0 by default and
    // for images. Clamped to ±largestReadOffset.
    int readOffset = 0;
    // Base address of the AccurateRip database (http or https).
    QString accurateRip;

    static QString readOffsetKey() { return QStringLiteral("cdReadOffset"); }
    static QString accurateRipKey() { return QStringLiteral("accurateRipBaseAddress"); }

    // The stored values, each falling back to its default. Main thread.
    [[nodiscard]] static DiscSettings read(const SettingsStore& store);
};

} // namespace lyrio
