/*
 * Returns the substitute store when one is set; otherwise returns a function-local static
 * QSettingsStore, built on first call.
 */
#include "platform/settingsstore.h"

#include "platform/qsettingsstore.h"

#include <memory>

namespace lyrio {

namespace {
SettingsStore* substitute = nullptr;
} // namespace

SettingsStore& SettingsStore::standard()
{
    if (substitute)
        return *substitute;
    static QSettingsStore store;
    return store;
}

void SettingsStore::setStandard(SettingsStore* store)
{
    substitute = store;
}

} // namespace lyrio
