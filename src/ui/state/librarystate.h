#pragma once

#include "library/names.h"
#include "library/tracklist.h"
#include "model/album.h"
#include "model/albumid.h"
#include "model/sortkeys.h"
#include "model/track.h"
#include "ui/state/tileid.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

namespace lyrio {

class Player;
class SettingsStore;

// The library window's own state: the persisted browsing settings (read at
// construction, written at once on every change), the open album, the tile
// selection, the search and drop flags and the pending batch action. The
// window's parts read and write it; the reactions to the Player's changes
// live here too, so every view sees one consistent state.
//
// Main thread only. The player and the store must outlive it.
class LibraryState : public QObject {
    Q_OBJECT

public:
    LibraryState(Player& player, SettingsStore& settings, QObject* parent = nullptr);

    [[nodiscard]] Player& player() const { return m_player; }

    // --- Settings -------------------------------------------------------------
    [[nodiscard]] bool showAlbums() const { return m_showAlbums; }
    void setShowAlbums(bool show);
    [[nodiscard]] bool albumListSortByTrackName() const { return m_albumListSortByTrackName; }
    void setAlbumListSortByTrackName(bool byName);
    [[nodiscard]] bool showTrackList() const { return m_showTrackList; }
    void setShowTrackList(bool show);
    // Fractions of the name column's width; stored values outside 0…1 or of
    // the wrong type read as the defaults.
    [[nodiscard]] double firstDivider() const { return m_firstDivider; }
    void setFirstDivider(double fraction);
    [[nodiscard]] double secondDivider() const { return m_secondDivider; }
    void setSecondDivider(double fraction);
    [[nodiscard]] bool albumListDescending() const { return m_albumListDescending; }
    void setAlbumListDescending(bool descending);
    [[nodiscard]] bool trackListDescending() const { return m_trackListDescending; }
    void setTrackListDescending(bool descending);

    // --- View-local state -------------------------------------------------------
    [[nodiscard]] bool libraryFullScreen() const { return m_libraryFullScreen; }
    void setLibraryFullScreen(bool fullScreen);
    [[nodiscard]] const std::optional<AlbumID>& selectedAlbum() const { return m_selectedAlbum; }
    void setSelectedAlbum(const std::optional<AlbumID>& album);
    // Replaced to bring the browsing region back to its top.
    [[nodiscard]] const QUuid& tracksScrollReset() const { return m_tracksScrollReset; }
    void resetTracksScroll();
    [[nodiscard]] bool searching() const { return m_searching; }
    void setSearching(bool searching);
    [[nodiscard]] bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    [[nodiscard]] bool dropping() const { return m_dropping; }
    void setDropping(bool dropping);
    [[nodiscard]] bool gridDropping() const { return m_gridDropping; }
    void setGridDropping(bool dropping);
    // Replaced whenever a click or drag must end an inline rename.
    [[nodiscard]] const QUuid& renameRequest() const { return m_renameRequest; }
    void requestRenameEnd();
    [[nodiscard]] const QSet<TileID>& selectedTiles() const { return m_selectedTiles; }
    void setSelectedTiles(const QSet<TileID>& tiles);
    // Frames of the tiles currently laid out, in the browsing content's
    // coordinates.
    [[nodiscard]] const QHash<TileID, QRectF>& tileFrames() const { return m_tileFrames; }
    void setTileFrames(const QHash<TileID, QRectF>& frames) { m_tileFrames = frames; }
    [[nodiscard]] const std::optional<QRectF>& marquee() const { return m_marquee; }
    void setMarquee(const std::optional<QRectF>& marquee);

    // The pending batch action and its dialogs.
    [[nodiscard]] const std::optional<NameField>& batchEditor() const { return m_batchEditor; }
    void setBatchEditor(const std::optional<NameField>& field);
    QString batchName;
    [[nodiscard]] bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm);
    [[nodiscard]] bool confirmRecovery() const { return m_confirmRecovery; }
    void setConfirmRecovery(bool confirm);
    QList<Track> actionTracks;
    bool actionIncludesWholeAlbums = false;

    // --- Derived values -----------------------------------------------------------
    // Album browsing: album grid or album track list.
    [[nodiscard]] bool displaysAlbums() const { return m_showAlbums && !m_selectedAlbum; }
    // The Player's visible tracks, narrowed to the open album's.
    [[nodiscard]] QList<Track> browsedTracks() const;
    // The same, sharing the Player's listing where no album is open.
    [[nodiscard]] TrackList browsedTrackList() const;
    // The tracks of `albums`, album after album, sorted by display title when
    // albumListSortByTrackName (stable).
    [[nodiscard]] QList<Track> albumListTracks(const QList<Album>& albums) const;
    // The list layout's sort in the current mode.
    [[nodiscard]] TrackSort listSort() const;
    // Sorts the list of the current mode ascending by `sort` and scrolls it
    // to its top.
    void setListSort(TrackSort sort);
    // The current mode's descending flag (list layout).
    [[nodiscard]] bool listDescending() const;
    void setListDescending(bool descending);

Q_SIGNALS:
    // The browsing region's identity changed (mode, layout, open album,
    // scroll reset, list order): rebuild it at its top.
    void browsingChanged();
    void dividersChanged();
    void fullScreenChanged();
    void searchingChanged();
    void searchFocusedChanged();
    void droppingChanged();
    void renameRequestChanged();
    void selectedTilesChanged();
    void marqueeChanged();
    void dialogsChanged();

private:
    void onQueryChanged();
    void onImportRevisionChanged();

    Player& m_player;
    SettingsStore& m_settings;
    bool m_showAlbums = true;
    bool m_albumListSortByTrackName = false;
    bool m_showTrackList = false;
    double m_firstDivider = 0.55;
    double m_secondDivider = 0.78;
    bool m_albumListDescending = false;
    bool m_trackListDescending = false;

    bool m_libraryFullScreen = false;
    std::optional<AlbumID> m_selectedAlbum;
    QUuid m_tracksScrollReset = QUuid::createUuid();
    bool m_searching = false;
    bool m_searchFocused = false;
    bool m_dropping = false;
    bool m_gridDropping = false;
    QUuid m_renameRequest = QUuid::createUuid();
    QSet<TileID> m_selectedTiles;
    QHash<TileID, QRectF> m_tileFrames;
    std::optional<QRectF> m_marquee;
    std::optional<NameField> m_batchEditor;
    bool m_confirmDelete = false;
    bool m_confirmRecovery = false;
};

} // namespace lyrio
