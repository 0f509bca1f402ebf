/*
 * Builds the context menus of browsed tracks and albums and carries out their actions and file
 * drops. Menu actions pass their work to LibraryState (the tracks acted on, the batch name, the
 * delete confirmation, the open album) or to the player, artwork library, downloader and file
 * reveal given at construction. Selection-aware menus turn the selected tiles into tracks through
 * batchTracks. Artwork work runs as coroutine tasks whose failures end as the player's alert.
 * browsingActions hands these entry points to the browsing views as callbacks.
 */
#include "ui/browsing/libraryactions.h"

#include "import/removal.h"
#include "library/player.h"
#include "online/artworklibrary.h"
#include "online/missingartwork.h"
#include "online/onlineerror.h"
#include "platform/filereveal.h"
#include "ui/browsing/dropdecision.h"
#include "ui/state/librarystate.h"

#include <QCoro/QCoroTask>
#include <QMenu>

#include <algorithm>

namespace lyrio {

namespace {

const QString applyFailed = QStringLiteral("Couldn’t apply artwork. ");

// An OnlineError's own description is preferred to the bare what() text.
QString descriptionOf(const std::exception& error)
{
    if (const auto* online = dynamic_cast<const OnlineError*>(&error))
        return online->description();
    return QString::fromUtf8(error.what());
}

// Runs the artwork work to its end and reports a failure in the alert. The
// player outlives every task the window starts.
QCoro::Task<> reportingFailure(Player* player, QCoro::Task<> work)
{
    // Only std::exception failures become an alert; the task is awaited to its end either way.
    try {
        co_await work;
    } catch (const std::exception& error) {
        player->setAlert(applyFailed + descriptionOf(error));
    }
}

} // namespace

LibraryActions::LibraryActions(LibraryState& state, ArtworkLibrary& artwork, MissingArtwork& download,
                               FileReveal& reveal, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_player(state.player())
    , m_artwork(artwork)
    , m_download(download)
    , m_reveal(reveal)
{
}

// Selected tiles are album IDs in the album grid and track IDs otherwise, so a selected album
// expands to all its tracks; the result follows library order, and an empty selection gives no
// tracks.
QList<Track> LibraryActions::batchTracks() const
{
    const QSet<TileID>& tiles = m_state.selectedTiles();
    QList<Track> tracks;
    if (tiles.isEmpty())
        return tracks;
    const bool albumTiles = m_state.displaysAlbums() && !m_state.showTrackList();
    for (const Track& track : m_player.library()) {
        const TileID tile = albumTiles ? TileID(m_player.displayAlbumID(track)) : TileID(track.id());
        if (tiles.contains(tile))
            tracks.append(track);
    }
    return tracks;
}

void LibraryActions::appendBatchActions(QMenu& menu, const QList<Track>& tracks, bool wholeAlbums)
{
    if (tracks.isEmpty())
        return;
    // Each action captures the track list by value, so it acts on the tracks as they were when the
    // menu was built.
    connect(menu.addAction(QStringLiteral("Set Artist Name…")), &QAction::triggered, this,
            [this, tracks, wholeAlbums] { prepareRename(NameField::artist, tracks, wholeAlbums); });
    connect(menu.addAction(QStringLiteral("Set Album Name…")), &QAction::triggered, this,
            [this, tracks, wholeAlbums] { prepareRename(NameField::album, tracks, wholeAlbums); });
    connect(menu.addAction(QStringLiteral("Delete Selection…")), &QAction::triggered, this, [this, tracks] {
        // Deleting only records the tracks and raises the confirmation; nothing is removed here.
        m_state.actionTracks = tracks;
        m_state.setConfirmDelete(true);
    });
}

void LibraryActions::prepareRename(NameField field, const QList<Track>& tracks, bool wholeAlbums)
{
    m_state.actionTracks = tracks;
    m_state.actionIncludesWholeAlbums = wholeAlbums;
    QSet<QString> names;
    for (const Track& track : tracks)
        names.insert(m_player.name(field, track));
    // A shared name is offered for editing only when every track has it: names A, A, B give an
    // empty name, and A, A, A give A.
    m_state.batchName = names.size() == 1 ? *names.cbegin() : QString();
    // The tracks and the name are stored before the editor is raised, so anything reacting to the
    // editor sees them already set.
    m_state.setBatchEditor(field);
}

void LibraryActions::deleteSelection()
{
    const QList<Track> tracks = batchTracks();
    if (tracks.isEmpty())
        return;
    m_state.actionTracks = tracks;
    m_state.setConfirmDelete(true);
}

void LibraryActions::fillTrackMenu(QMenu& menu, const Track& track, const QList<Track>& tracks)
{
    const QList<Track> batch = batchTracks();
    // Batch actions cover the whole selection only when the clicked track is part of it; otherwise
    // they act on that track alone.
    const bool inSelection = m_state.selectedTiles().contains(TileID(track.id())) && !batch.isEmpty();
    appendBatchActions(menu, inSelection ? batch : QList<Track>{track}, false);
    connect(menu.addAction(QStringLiteral("Play Track")), &QAction::triggered, this,
            [this, track, tracks] { m_player.play(track, tracks); });
    menu.addSeparator();
    if (m_download.offersDownload(track)) {
        connect(menu.addAction(QStringLiteral("Find Missing Artwork…")), &QAction::triggered, this,
                [this, track] { m_download.downloadArtwork(track); });
    }
    appendArtworkActions(menu, ArtworkTarget::track(track.id()), QStringLiteral("Track"));
    appendArtworkActions(menu, ArtworkTarget::album(m_player.displayAlbumID(track)), QStringLiteral("Album"));
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Show in File Manager")), &QAction::triggered, this,
            [this, track] { m_reveal.reveal(track.url()); });
    // Removing the last track of the open album would leave it showing empty, so the check follows
    // the removal.
    connect(menu.addAction(QStringLiteral("Remove from Library")), &QAction::triggered, this, [this, track] {
        remove(m_player, track);
        closeAlbumIfGone();
    });
}

void LibraryActions::fillAlbumMenu(QMenu& menu, const Album& album)
{
    QList<Track> targets = batchTracks();
    // The selection counts only when this album is one of the selected tiles; otherwise every
    // track of the album is used.
    if (!m_state.selectedTiles().contains(TileID(album.id)) || targets.isEmpty())
        targets = tracksOf(album.id);
    appendBatchActions(menu, targets, true);
    appendArtworkActions(menu, ArtworkTarget::album(album.id), QStringLiteral("Album"));
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Open Album")), &QAction::triggered, this,
            [this, id = album.id] { m_state.setSelectedAlbum(id); });
    // An album with no tracks plays nothing.
    connect(menu.addAction(QStringLiteral("Play Album")), &QAction::triggered, this, [this, tracks = album.tracks] {
        if (!tracks.isEmpty())
            m_player.play(tracks.first(), tracks);
    });
}

void LibraryActions::fillAlbumCoverMenu(QMenu& menu, const AlbumID& album)
{
    // The cover menu ignores the selection and always acts on the whole album.
    appendBatchActions(menu, tracksOf(album), true);
    appendArtworkActions(menu, ArtworkTarget::album(album), QStringLiteral("Album"));
}

QList<Track> LibraryActions::tracksOf(const AlbumID& album) const
{
    QList<Track> tracks;
    for (const Track& track : m_player.library()) {
        if (m_player.displayAlbumID(track) == album)
            tracks.append(track);
    }
    return tracks;
}

void LibraryActions::appendArtworkActions(QMenu& menu, const ArtworkTarget& target, const QString& label)
{
    // The task returned by choose is handed to reportingFailure, which runs it and turns a failure
    // into the alert.
    connect(menu.addAction(QStringLiteral("Set ") % label % QStringLiteral(" Artwork…")), &QAction::triggered, this,
            [this, target] { reportingFailure(&m_player, m_artwork.choose(target)); });
    // Removal is offered only when the target has custom artwork.
    if (!m_artwork.custom(target))
        return;
    connect(menu.addAction(QStringLiteral("Remove Custom ") % label % QStringLiteral(" Artwork")),
            &QAction::triggered, this, [this, target] {
                // Removal runs at once; a failure becomes an alert instead of leaving the handler.
                try {
                    m_artwork.remove(target);
                } catch (const std::exception& error) {
                    m_player.setAlert(QStringLiteral("Couldn’t remove artwork. ") + descriptionOf(error));
                }
            });
}

bool LibraryActions::receiveFiles(const QList<QUrl>& urls, const std::optional<ArtworkTarget>& target)
{
    if (urls.isEmpty())
        return false;
    QList<QUrl> files;
    // Non-local or pathless URLs are dropped here too, since callers may pass the raw list.
    std::copy_if(urls.cbegin(), urls.cend(), std::back_inserter(files),
                 [](const QUrl& url) { return url.isLocalFile() && !url.toLocalFile().isEmpty(); });
    switch (decideDrop(files, target.has_value())) {
    case DropAction::unreadable:
        m_player.setAlert(QStringLiteral("Lyrio couldn’t read the dropped file locations. Try Add Music…"));
        break;
    case DropAction::import:
        m_player.add(files, false, false);
        break;
    case DropAction::applyArtwork:
        // Dereferencing the target holds because decideDrop gives applyArtwork only when a target
        // was passed.
        reportingFailure(&m_player, m_artwork.apply(files.first(), *target));
        break;
    case DropAction::oneImageAtATime:
        m_player.setAlert(QStringLiteral("Drop one image at a time to replace artwork."));
        break;
    }
    // Any non-empty list counts as handled, even when only an alert results; only an empty one
    // answers false.
    return true;
}

void LibraryActions::closeAlbumIfGone()
{
    const auto& open = m_state.selectedAlbum();
    if (!open)
        return;
    const QList<Track>& library = m_player.library();
    const bool shown = std::any_of(library.cbegin(), library.cend(),
                                   [&](const Track& track) { return m_player.displayAlbumID(track) == *open; });
    if (!shown)
        m_state.setSelectedAlbum(std::nullopt);
}

// Every callback captures this, so this object has to outlive any view holding the returned
// actions.
BrowsingActions LibraryActions::browsingActions()
{
    BrowsingActions actions;
    actions.fillTrackMenu = [this](QMenu& menu, const Track& track, const QList<Track>& tracks) {
        fillTrackMenu(menu, track, tracks);
    };
    actions.fillAlbumMenu = [this](QMenu& menu, const Album& album) { fillAlbumMenu(menu, album); };
    // The album artwork menu gets the artwork actions alone, with no batch, open or play entries.
    actions.fillAlbumArtworkMenu = [this](QMenu& menu, const AlbumID& album) {
        appendArtworkActions(menu, ArtworkTarget::album(album), QStringLiteral("Album"));
    };
    actions.fillAlbumCoverMenu = [this](QMenu& menu, const AlbumID& album) { fillAlbumCoverMenu(menu, album); };
    actions.receiveFiles = [this](const QList<QUrl>& urls, const std::optional<ArtworkTarget>& target) {
        return receiveFiles(urls, target);
    };
    return actions;
}

} // namespace lyrio
