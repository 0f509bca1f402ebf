/*
 * Converts a NightShift case to the text stored under a single settings key, and back again.
 * readNightShift compares the stored text with storedText of every case in allNightShifts. A case
 * is therefore readable only if it appears in both the switch and that list.
 */
#include "ui/state/nightshift.h"

#include "platform/settingsstore.h"

namespace lyrio {

namespace {

QString key()
{
    return QStringLiteral("nightShift");
}

} // namespace

QString storedText(NightShift shift)
{
    switch (shift) {
    case NightShift::system:
        return QStringLiteral("Follow System");
    case NightShift::on:
        return QStringLiteral("Always On");
    case NightShift::off:
        return QStringLiteral("Always Off");
    }
    return {};
}

const QList<NightShift>& allNightShifts()
{
    static const QList<NightShift> all{NightShift::system, NightShift::on, NightShift::off};
    return all;
}

NightShift readNightShift(const SettingsStore& settings)
{
    const auto text = settings.text(key());
    for (const NightShift shift : allNightShifts()) {
        if (text && *text == storedText(shift))
            return shift;
    }
    // A missing text, or one equal to no case's text, fails the check for every case and ends
    // here.
    return NightShift::system;
}

void writeNightShift(SettingsStore& settings, NightShift shift)
{
    settings.setText(key(), storedText(shift));
}

} // namespace lyrio
