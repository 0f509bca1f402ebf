#pragma once

#include <QString>

namespace lyrio {

class SettingsStore;

// The settings of reading discs, with their keys and defaults.
struct DiscSettings {
    // The drive's read offset in samples, which the user enters (the
    // offsets of known drives are not reachable offline); 0 by default and
    // for images. Clamped to ±5 sectors.
    int readOffset = 0;
    // Base address of the AccurateRip database (http or https).
    QString accurateRip;

    static QString readOffsetKey() { return QStringLiteral("cdReadOffset"); }
    static QString accurateRipKey() { return QStringLiteral("accurateRipBaseAddress"); }

    // The stored values, each falling back to its default. Main thread.
    [[nodiscard]] static DiscSettings read(const SettingsStore& store);
};

} // namespace lyrio
