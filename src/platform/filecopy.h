#pragma once

#include <QString>

namespace lyrio {

// Copies the file at source to a new file at destination, never replacing
// anything: returns false, having written nothing there, when something
// already exists at destination. The bytes go to a hidden temporary file in
// the destination's folder, which is renamed into place only when complete,
// so a failed copy (unreadable source, full disk) never leaves a partial file
// under the final name. Permission bits and the modification time follow the
// source. Throws FileError on failure. Any thread.
[[nodiscard]] bool copyFileExclusively(const QString& source, const QString& destination);

} // namespace lyrio
