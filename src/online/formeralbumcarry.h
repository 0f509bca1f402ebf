#pragma once

namespace lyrio {

class ArtworkLibrary;
class Player;

// Carries album-level names and album artwork stored under the identities
// albums had before they were grouped by album artist over to the albums
// the library's tracks now belong to (library/formeralbums.h), keeping the
// former entries. Runs once for the settings: a flag in the standard store
// records that it ran. Every step is atomic on its own and skipped when its
// target already has an entry, so a run cut short is simply run again.
// Call on the main thread once the saved library is restored; a failure to
// store artwork leaves the flag unset for the next start.
void carryOverFormerAlbums(Player& player, ArtworkLibrary& artwork);

} // namespace lyrio
