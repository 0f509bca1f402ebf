#pragma once

#include <QString>
#include <QStringList>

namespace lyrio {

// Where the desktop mounts removable media for the current user, in the order
// a chooser looks for a mounted disc: udisks' /run/media/<user>, the older
// /media/<user>, and gvfs' /run/user/<uid>/gvfs (where an audio CD appears as
// "Track 1.wav", …). Computed only; nothing is checked or created.
[[nodiscard]] QStringList removableMediaFolders();

// The first of `candidates` that is an existing folder, else `fallback`.
[[nodiscard]] QString firstExistingFolder(const QStringList& candidates, const QString& fallback);

// The folder a disc chooser starts in: the first existing removable-media
// folder, else the home folder.
[[nodiscard]] QString removableMediaStartFolder();

} // namespace lyrio
