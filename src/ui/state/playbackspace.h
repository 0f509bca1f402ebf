#pragma once

namespace lyrio {

class LibraryState;

// The space bar in the library window: pauses or resumes the current track,
// or starts the first selected track of the order shown. Answers whether
// the key was handled; an auto-repeat is swallowed without acting. Not
// taken while a confirmation, the batch editor or an alert is up.
bool handlePlaybackSpace(LibraryState& state, bool isRepeat);

} // namespace lyrio
