/*
 * Reads the disc settings from the store: a non-finite offset becomes 0, and any other is rounded
 * to whole samples (102.6 gives 103) and clamped to the largest offset.
 */
#include "cdimport/discsettings.h"

#include "platform/settingsstore.h"

#include <algorithm>
#include <cmath>

namespace lyrio {

DiscSettings DiscSettings::read(const SettingsStore& store)
{
    DiscSettings settings;
    const double offset = store.number(readOffsetKey()).value_or(0);
    settings.readOffset
        = std::isfinite(offset) ? std::clamp(int(std::lround(offset)), -largestReadOffset, largestReadOffset) : 0;
    settings.accurateRip = store.text(accurateRipKey()).value_or(QStringLiteral("http://www.accuraterip.com"));
    return settings;
}

} // namespace lyrio
