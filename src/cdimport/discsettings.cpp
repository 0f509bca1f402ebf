#include "cdimport/discsettings.h"

#include "cdimport/cdtoc.h"
#include "platform/settingsstore.h"

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

// Drives differ from each other by at most a few hundred samples; anything
// beyond five sectors is a typing error.
constexpr int largestOffset = 5 * samplesPerSector;

} // namespace

DiscSettings DiscSettings::read(const SettingsStore& store)
{
    DiscSettings settings;
    const double offset = store.number(readOffsetKey()).value_or(0);
    settings.readOffset
        = std::isfinite(offset) ? std::clamp(int(std::lround(offset)), -largestOffset, largestOffset) : 0;
    settings.accurateRip = store.text(accurateRipKey()).value_or(QStringLiteral("http://www.accuraterip.com"));
    return settings;
}

} // namespace lyrio
