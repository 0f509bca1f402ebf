#pragma once

#include "library/names.h"
#include "model/album.h"
#include "online/artworktarget.h"
#include "ui/browsing/browsingactions.h"

#include <QObject>

#include <optional>

class QMenu;

namespace lyrio {

class ArtworkLibrary;
class FileReveal;
class LibraryState;
class MissingArtwork;
class Player;

// The window's actions on several tracks and on artwork: the track and
// album context menus, the batch items of the selection, the preparation
// of batch renames and removals (the dialogs then carry them out), and the
// reception of dropped files. Main thread only; everything given must
// outlive it.
class LibraryActions : public QObject {
    Q_OBJECT

public:
    LibraryActions(LibraryState& state, ArtworkLibrary& artwork, MissingArtwork& download, FileReveal& reveal,
                   QObject* parent = nullptr);

    // The tracks the selection stands for, in library order: every track of
    // the selected albums in the album grid, else the selected tracks.
    [[nodiscard]] QList<Track> batchTracks() const;

    // "Set Artist Name…", "Set Album Name…", "Delete Selection…" for the
    // tracks; nothing for none.
    void appendBatchActions(QMenu& menu, const QList<Track>& tracks, bool wholeAlbums);
    // Opens the batch rename sheet for the field, prefilled with the one
    // name the tracks share.
    void prepareRename(NameField field, const QList<Track>& tracks, bool wholeAlbums);
    // Asks to remove the selection (the Delete shortcut); nothing without one.
    void deleteSelection();

    void fillTrackMenu(QMenu& menu, const Track& track, const QList<Track>& tracks);
    void fillAlbumMenu(QMenu& menu, const Album& album);
    // The open album's cover: the batch items for all of the album's tracks
    // in the library, as whole albums, then its artwork items.
    void fillAlbumCoverMenu(QMenu& menu, const AlbumID& album);
    // "Set <label> Artwork…" and, while it has some, "Remove Custom <label> Artwork".
    void appendArtworkActions(QMenu& menu, const ArtworkTarget& target, const QString& label);

    // Takes dropped local files; answers whether the drop is taken. The work
    // runs on after the answer.
    bool receiveFiles(const QList<QUrl>& urls, const std::optional<ArtworkTarget>& target);

    // Closes the open album once none of the library's tracks shows under it.
    void closeAlbumIfGone();

    // The menus and drops as the browsing views take them.
    [[nodiscard]] BrowsingActions browsingActions();

private:
    // Every track of the library displayed under `album`, in library order.
    [[nodiscard]] QList<Track> tracksOf(const AlbumID& album) const;

    LibraryState& m_state;
    Player& m_player;
    ArtworkLibrary& m_artwork;
    MissingArtwork& m_download;
    FileReveal& m_reveal;
};

} // namespace lyrio
