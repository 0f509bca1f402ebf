/*
 * Opens the INI settings file at the path and picks the format set an import takes from its
 * addFlacAndOpus flag.
 */
#include "settingsformats.h"

#include "library/player.h"
#include "platform/qsettingsstore.h"

namespace lyrio::dev {

FormatSet formatsOfSettings(const QString& path)
{
    const QSettingsStore store(path);
    return store.boolean(Player::addFlacAndOpusKey()).value_or(false) ? FormatSet::withFlacAndOpus
                                                                      : FormatSet::standard;
}

} // namespace lyrio::dev
