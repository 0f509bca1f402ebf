/*
 * Holds the library window's browsing state. Persisted settings are read once in the constructor,
 * with defaults for missing values, and written back by their setters. Every setter assigns
 * through assign and emits its signal only on a real change. The UUID request fields are the
 * exception: they change on every call. The derived views combine this state with the Player's
 * tracks and sorts. Two Player signals are answered here: a query change prunes the album and
 * selection, and an import revision resets browsing and search.
 */
#include "ui/state/librarystate.h"

#include "library/player.h"
#include "model/albumorder.h"
#include "model/textorder.h"
#include "platform/settingsstore.h"

#include <algorithm>
#include <numeric>

namespace lyrio {

namespace {

const QString showAlbumsKey = QStringLiteral("showAlbums");
const QString albumListSortByTrackNameKey = QStringLiteral("albumListSortByTrackName");
const QString showTrackListKey = QStringLiteral("showTrackList");
const QString firstDividerKey = QStringLiteral("trackListFirstDivider");
const QString secondDividerKey = QStringLiteral("trackListSecondDivider");
const QString albumListDescendingKey = QStringLiteral("albumListDescending");
const QString trackListDescendingKey = QStringLiteral("trackListDescending");

// A stored fraction outside 0…1 falls back to the default: 1.2 for the first divider reads as
// 0.55.
double fraction(const SettingsStore& settings, const QString& key, double fallback)
{
    const auto value = settings.number(key);
    return value && *value >= 0 && *value <= 1 ? *value : fallback;
}

// Assigns and reports whether anything changed.
template <typename T>
bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

LibraryState::LibraryState(Player& player, SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_settings(settings)
    , m_showAlbums(settings.boolean(showAlbumsKey).value_or(true))
    , m_albumListSortByTrackName(settings.boolean(albumListSortByTrackNameKey).value_or(false))
    , m_showTrackList(settings.boolean(showTrackListKey).value_or(false))
    , m_firstDivider(fraction(settings, firstDividerKey, 0.55))
    , m_secondDivider(fraction(settings, secondDividerKey, 0.78))
    , m_albumListDescending(settings.boolean(albumListDescendingKey).value_or(false))
    , m_trackListDescending(settings.boolean(trackListDescendingKey).value_or(false))
{
    connect(&player, &Player::queryChanged, this, &LibraryState::onQueryChanged);
    connect(&player, &Player::importRevisionChanged, this, &LibraryState::onImportRevisionChanged);
}

void LibraryState::setShowAlbums(bool show)
{
    // The store is written even when the value is unchanged; only the signal waits for a change.
    m_settings.setBoolean(showAlbumsKey, show);
    if (!assign(m_showAlbums, show))
        return;
    // The tile selection belongs to the previous mode, so it is cleared before browsingChanged
    // goes out.
    setSelectedTiles({});
    Q_EMIT browsingChanged();
}

void LibraryState::setAlbumListSortByTrackName(bool byName)
{
    m_settings.setBoolean(albumListSortByTrackNameKey, byName);
    if (assign(m_albumListSortByTrackName, byName))
        Q_EMIT browsingChanged();
}

void LibraryState::setShowTrackList(bool show)
{
    m_settings.setBoolean(showTrackListKey, show);
    if (assign(m_showTrackList, show))
        Q_EMIT browsingChanged();
}

void LibraryState::setFirstDivider(double value)
{
    // Any double is stored here; a value outside 0…1 falls back to the default only when read at
    // the next start.
    m_settings.setNumber(firstDividerKey, value);
    if (assign(m_firstDivider, value))
        Q_EMIT dividersChanged();
}

void LibraryState::setSecondDivider(double value)
{
    m_settings.setNumber(secondDividerKey, value);
    if (assign(m_secondDivider, value))
        Q_EMIT dividersChanged();
}

void LibraryState::setAlbumListDescending(bool descending)
{
    m_settings.setBoolean(albumListDescendingKey, descending);
    if (assign(m_albumListDescending, descending))
        Q_EMIT browsingChanged();
}

void LibraryState::setTrackListDescending(bool descending)
{
    m_settings.setBoolean(trackListDescendingKey, descending);
    if (assign(m_trackListDescending, descending))
        Q_EMIT browsingChanged();
}

void LibraryState::setLibraryFullScreen(bool fullScreen)
{
    // Full screen is not persisted, unlike the settings above.
    if (assign(m_libraryFullScreen, fullScreen))
        Q_EMIT fullScreenChanged();
}

void LibraryState::setSelectedAlbum(const std::optional<AlbumID>& album)
{
    if (!assign(m_selectedAlbum, album))
        return;
    setSelectedTiles({});
    Q_EMIT browsingChanged();
}

void LibraryState::resetTracksScroll()
{
    // A fresh UUID differs from the last one, so each call is a change that observers can detect
    // by comparing values.
    m_tracksScrollReset = QUuid::createUuid();
    Q_EMIT browsingChanged();
}

void LibraryState::setSearching(bool searching)
{
    if (assign(m_searching, searching))
        Q_EMIT searchingChanged();
}

void LibraryState::setSearchFocused(bool focused)
{
    if (assign(m_searchFocused, focused))
        Q_EMIT searchFocusedChanged();
}

void LibraryState::setDropping(bool dropping)
{
    if (assign(m_dropping, dropping))
        Q_EMIT droppingChanged();
}

void LibraryState::setGridDropping(bool dropping)
{
    if (assign(m_gridDropping, dropping))
        Q_EMIT droppingChanged();
}

void LibraryState::requestRenameEnd()
{
    // As with the scroll reset, each call yields a new value and always emits.
    m_renameRequest = QUuid::createUuid();
    Q_EMIT renameRequestChanged();
}

void LibraryState::setSelectedTiles(const QSet<TileID>& tiles)
{
    if (assign(m_selectedTiles, tiles))
        Q_EMIT selectedTilesChanged();
}

void LibraryState::setMarquee(const std::optional<QRectF>& marquee)
{
    if (assign(m_marquee, marquee))
        Q_EMIT marqueeChanged();
}

void LibraryState::setBatchEditor(const std::optional<NameField>& field)
{
    if (assign(m_batchEditor, field))
        Q_EMIT dialogsChanged();
}

void LibraryState::setConfirmDelete(bool confirm)
{
    if (assign(m_confirmDelete, confirm))
        Q_EMIT dialogsChanged();
}

void LibraryState::setConfirmRecovery(bool confirm)
{
    if (assign(m_confirmRecovery, confirm))
        Q_EMIT dialogsChanged();
}

QList<Track> LibraryState::browsedTracks() const
{
    return browsedTrackList().toList();
}

TrackList LibraryState::browsedTrackList() const
{
    const TrackList& tracks = m_player.tracks();
    // With no album open, the Player's listing is returned as it is.
    if (!m_selectedAlbum)
        return tracks;
    QList<Track> browsed;
    for (const Track& track : tracks) {
        if (m_player.displayAlbumID(track) == *m_selectedAlbum)
            browsed.append(track);
    }
    // An open album lists and plays in its own order, as its card does.
    putInAlbumOrder(browsed);
    // After reordering, the positions are the identity sequence 0…n−1: three tracks give {0, 1,
    // 2}.
    QList<int> positions(browsed.size());
    std::iota(positions.begin(), positions.end(), 0);
    return {std::move(browsed), std::move(positions)};
}

QList<Track> LibraryState::albumListTracks(const QList<Album>& albums) const
{
    QList<Track> tracks;
    for (const Album& album : albums)
        tracks.append(album.tracks);
    if (!m_albumListSortByTrackName)
        return tracks;
    // Titles are computed once per track and sorted through an index list. stable_sort keeps
    // tracks with equal titles in their album order.
    QCollator collator = standardCollator();
    QList<QString> titles;
    titles.reserve(tracks.size());
    for (const Track& track : tracks)
        titles.append(m_player.name(NameField::title, track));
    QList<qsizetype> order(tracks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return collator.compare(titles[a], titles[b]) < 0; });
    QList<Track> sorted;
    sorted.reserve(tracks.size());
    for (const qsizetype i : order)
        sorted.append(tracks[i]);
    return sorted;
}

TrackSort LibraryState::listSort() const
{
    // In album mode the list sort is derived. The title flag gives title; otherwise the Player's
    // album sort maps artist to artist and anything else to album.
    if (!displaysAlbums())
        return m_player.sort();
    if (m_albumListSortByTrackName)
        return TrackSort::title;
    return m_player.albumSort() == AlbumSort::artist ? TrackSort::artist : TrackSort::album;
}

void LibraryState::setListSort(TrackSort sort)
{
    // A new sort always starts ascending in the current mode.
    setListDescending(false);
    if (displaysAlbums()) {
        // In album mode, title sets the flag. Any other sort clears it and sets the Player's album
        // sort: artist gives AlbumSort::artist, and anything else gives AlbumSort::title, which
        // listSort reads back as TrackSort::album.
        setAlbumListSortByTrackName(sort == TrackSort::title);
        if (sort != TrackSort::title)
            m_player.setAlbumSort(sort == TrackSort::artist ? AlbumSort::artist : AlbumSort::title);
    } else {
        m_player.setSort(sort);
    }
    resetTracksScroll();
}

bool LibraryState::listDescending() const
{
    return displaysAlbums() ? m_albumListDescending : m_trackListDescending;
}

void LibraryState::setListDescending(bool descending)
{
    if (displaysAlbums())
        setAlbumListDescending(descending);
    else
        setTrackListDescending(descending);
}

void LibraryState::onQueryChanged()
{
    // The open album is kept only while the new results still contain one of its tracks. The tile
    // selection is cleared on every query change.
    if (m_selectedAlbum) {
        const TrackList& tracks = m_player.tracks();
        const bool kept = std::any_of(tracks.begin(), tracks.end(), [this](const Track& track) {
            return m_player.displayAlbumID(track) == *m_selectedAlbum;
        });
        if (!kept)
            setSelectedAlbum(std::nullopt);
    }
    setSelectedTiles({});
}

void LibraryState::onImportRevisionChanged()
{
    // A new import revision closes the album and search and empties the Player's query.
    setSelectedAlbum(std::nullopt);
    setSearching(false);
    setSearchFocused(false);
    m_player.setQuery(QString());
}

} // namespace lyrio
