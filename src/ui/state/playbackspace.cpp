/*
 * Decides what the space bar does, using LibraryState and its Player. If a track is current, the
 * key pauses or resumes it. Otherwise the key looks through the order shown for the first selected
 * track and activates it, passing the whole order along. An auto-repeat returns true only once the
 * same checks have passed.
 */
#include "ui/state/playbackspace.h"

#include "library/player.h"
#include "ui/state/librarystate.h"

#include <algorithm>

namespace lyrio {

bool handlePlaybackSpace(LibraryState& state, bool isRepeat)
{
    Player& player = state.player();
    if (state.confirmDelete() || state.confirmRecovery() || state.batchEditor() || player.alert())
        return false;
    if (player.current()) {
        if (isRepeat)
            return true;
        state.requestRenameEnd();
        player.toggleCurrentTrack();
        return true;
    }
    if (state.selectedTiles().isEmpty())
        return false;
    // Album view offers a track order only while its track list is shown.
    if (state.displaysAlbums() && !state.showTrackList())
        return false;

    QList<Track> order = state.displaysAlbums() ? state.albumListTracks(player.albums()) : state.browsedTracks();
    // Reversing here makes the first match the topmost selected track as displayed.
    if (state.showTrackList() && state.listDescending())
        std::reverse(order.begin(), order.end());
    const auto first = std::find_if(order.cbegin(), order.cend(), [&](const Track& track) {
        return state.selectedTiles().contains(TileID(track.id()));
    });
    if (first == order.cend())
        return false;
    if (isRepeat)
        return true;
    state.requestRenameEnd();
    player.activateTrack(*first, order);
    return true;
}

} // namespace lyrio
