#pragma once

#include <QString>

namespace lyrio::folders {

// Absolute paths of the desktop's standard folders (XDG), without trailing
// separator. None is created by asking.
[[nodiscard]] QString music();
[[nodiscard]] QString pictures();
[[nodiscard]] QString home();
[[nodiscard]] QString genericData(); // ~/.local/share
[[nodiscard]] QString cache();       // ~/.cache/Lyrio
[[nodiscard]] QString temporary();

} // namespace lyrio::folders
