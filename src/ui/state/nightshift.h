#pragma once

#include <QList>
#include <QString>

namespace lyrio {

class SettingsStore;

// The appearance override. The stored text of each case is also its menu
// item's title after "Light Shift: ".
enum class NightShift { system, on, off };

[[nodiscard]] QString storedText(NightShift shift);
[[nodiscard]] const QList<NightShift>& allNightShifts();
// A stored value that is missing, mistyped or names no case reads as system.
[[nodiscard]] NightShift readNightShift(const SettingsStore& settings);
void writeNightShift(SettingsStore& settings, NightShift shift);

} // namespace lyrio
