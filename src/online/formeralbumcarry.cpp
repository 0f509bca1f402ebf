/*
 * Runs the one-time carry-over of album names and artwork to the albums the tracks now belong to,
 * guarded by a boolean flag in the standard settings store.
 */
#include "online/formeralbumcarry.h"

#include "library/formeralbums.h"
#include "library/player.h"
#include "online/artworklibrary.h"
#include "online/onlineerror.h"
#include "platform/settingsstore.h"

namespace lyrio {

namespace {
const QString carriedKey = QStringLiteral("albumArtistIdentities");
} // namespace

void carryOverFormerAlbums(Player& player, ArtworkLibrary& artwork)
{
    SettingsStore& settings = SettingsStore::standard();
    if (settings.boolean(carriedKey).value_or(false))
        return;
    const QList<Track>& library = player.library();
    const std::optional<Names> names = namesWithFormerAlbums(player.names(), library);
    // Custom album artwork is looked up under the displayed identity, and
    // under the tags' identity after it.
    QList<AlbumMove> moves = formerDisplayedAlbums(names.value_or(player.names()), library);
    moves += formerTagAlbums(library);
    try {
        for (const AlbumMove& move : moves)
            artwork.copyArtwork(ArtworkTarget::album(move.from), ArtworkTarget::album(move.to));
    } catch (const OnlineError&) {
        // Returning here skips both saving the names and setting the flag, so the whole carry-over
        // runs again on a later call.
        return;
    }
    if (names)
        player.saveNames(*names);
    settings.setBoolean(carriedKey, true);
}

} // namespace lyrio
