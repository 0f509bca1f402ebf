#pragma once

#include "model/album.h"
#include "model/track.h"
#include "online/artworktarget.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class QMenu;

namespace lyrio {

// What the browsing views (list rows, track and album cards, album header,
// covers) ask of the window's menus and drop handling. Empty functions
// mean the window offers nothing there.
struct BrowsingActions {
    // Fills the context menu of a track shown in `tracks`.
    std::function<void(QMenu& menu, const Track& track, const QList<Track>& tracks)> fillTrackMenu;
    // Fills the context menu of an album card.
    std::function<void(QMenu& menu, const Album& album)> fillAlbumMenu;
    // Fills the album header's "Artwork" menu for the open album.
    std::function<void(QMenu& menu, const AlbumID& album)> fillAlbumArtworkMenu;
    // Fills the context menu of the open album's cover in its header.
    std::function<void(QMenu& menu, const AlbumID& album)> fillAlbumCoverMenu;
    // Takes dropped local files: imported as music, or applied as artwork
    // when dropped on a cover (`target`). Answers whether the drop is taken.
    std::function<bool(const QList<QUrl>& urls, const std::optional<ArtworkTarget>& target)> receiveFiles;
};

} // namespace lyrio
