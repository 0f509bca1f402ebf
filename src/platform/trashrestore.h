#pragma once

#include <QStringList>

namespace lyrio {

// Brings files back from the user's Trash ($XDG_DATA_HOME/Trash) to where
// they were moved from: each of `paths` (absolute) that does not exist and
// that the Trash holds, by its .trashinfo's original path (the latest
// deletion when there are several), is moved back and its info removed.
// Returns the paths brought back. Blocking; any thread.
[[nodiscard]] QStringList restoreFromTrash(const QStringList& paths);

} // namespace lyrio
