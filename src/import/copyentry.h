#pragma once

#include "import/trackcache.h"
#include "model/track.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

// The folder MediaStore::copy is expected to put a copy of the track in:
// beside it when its path lies under the managed folder `root`, else root /
// album / artist. Paths only, no look at the disk: a track reached through
// a link into the managed folder is expected elsewhere than its copy goes.
[[nodiscard]] QString copyFolder(const Track& track, const QUrl& root);

// The file stamped, then read as a restore reads it; none when either
// fails. Any thread.
[[nodiscard]] std::optional<CachedTrack> restoredEntry(const QUrl& url, const QUrl& root);

// What the track cache keeps for a fresh copy of `source`, made by an
// import: the copy stamped, and the track as a restore would read the copy.
// The copy holds the source's bytes and its cover sidecar the track's
// artwork, so that read gives the imported track itself, unless the read
// takes something from the copy's name or folder that the source's did
// not: a title taken from a file name that changed, an album named after a
// folder that became another path component, a names sidecar, or a cover
// file beside a copy without artwork. Only then is the copy read. Any
// thread.
[[nodiscard]] std::optional<CachedTrack> copiedEntry(const Track& copy, const QUrl& source, const QUrl& root);

} // namespace lyrio
