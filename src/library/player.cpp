/*
 * Holds the library, the user's names, playback and sort settings, and the listings built from
 * them. The constructor reads the stored settings and names. Each setter stores its value,
 * persists some of them, and emits its change signal. Import requests queue in pending, and the
 * installed runner starts only at the first one. Listings are computed lazily and cached: the
 * TrackIndex, then the sorted order, the filtered visible tracks and the album groups. Library and
 * name changes update these in place where they can; otherwise the caches are cleared and rebuilt
 * on the next read.
 */
#include "library/player.h"

#include "model/albumorder.h"
#include "model/textorder.h"
#include "platform/sidebyside.h"

#include <numeric>

namespace lyrio {

namespace {
// Keys in the library defaults store, except customNamesKey, which is read from and written to the
// standard store.
const QString sortKeyName = QStringLiteral("sort");
const QString albumSortKeyName = QStringLiteral("albumSort");
const QString customNamesKey = QStringLiteral("customNames");
// Playback settings, kept beside the sort keys.
const QString volumeKey = QStringLiteral("volume");
const QString shuffleKey = QStringLiteral("shuffle");
const QString repeatAllKey = QStringLiteral("repeatAll");

// A stored volume outside 0…1 was not written by us: the default is safer
// than clamping it to full loudness.
std::optional<double> storedVolume(const SettingsStore& store)
{
    const auto volume = store.number(volumeKey);
    // The negated range test also rejects NaN, because every comparison with NaN is false.
    if (!volume || !(*volume >= 0.0 && *volume <= 1.0))
        return std::nullopt;
    return volume;
}
} // namespace

// A sort text that is present but unknown falls back to title. An absent key leaves the member's
// initial value, as it does for the other settings.
Player::Player(QUrl importRoot, SettingsStore& libraryDefaults, QObject* parent)
    : QObject(parent)
    , m_importRoot(std::move(importRoot))
    , m_libraryDefaults(libraryDefaults)
    , m_collationLocale(lyrio::collationLocale())
{
    // Names that fail to decode are ignored, and m_names keeps its initial value.
    if (const auto data = SettingsStore::standard().data(customNamesKey)) {
        if (auto names = Names::fromJson(*data))
            m_names = std::move(*names);
    }
    if (const auto text = m_libraryDefaults.text(sortKeyName))
        m_sort = trackSortFromText(*text).value_or(TrackSort::title);
    if (const auto text = m_libraryDefaults.text(albumSortKeyName))
        m_albumSort = albumSortFromText(*text).value_or(AlbumSort::title);
    m_volume = storedVolume(m_libraryDefaults).value_or(m_volume);
    m_shuffle = m_libraryDefaults.boolean(shuffleKey).value_or(m_shuffle);
    m_repeatAll = m_libraryDefaults.boolean(repeatAllKey).value_or(m_repeatAll);
    m_addFlacAndOpus = m_libraryDefaults.boolean(addFlacAndOpusKey()).value_or(m_addFlacAndOpus);
}

// Cancels any decode task still running and removes the temporary file before the Player goes.
Player::~Player()
{
    if (decodeTask)
        decodeTask->cancel();
    cleanTemporaryFile();
}

// followLibrary compares the old list with the new one to update the index in place where it can.
void Player::setLibrary(const QList<Track>& library)
{
    const QList<Track> before = std::exchange(m_library, library);
    followLibrary(before, {});
    Q_EMIT libraryChanged();
}

void Player::appendToLibrary(const QList<Track>& tracks, const TrackIndex::Prepared& prepared)
{
    // The prepared data, made ahead for these tracks, is passed on to the index's append.
    const QList<Track> before = std::exchange(m_library, m_library + tracks);
    followLibrary(before, prepared);
    Q_EMIT libraryChanged();
}

// Drops the sorted order and the per-album track lists, which are gathered in sorted order. The
// index and album order stay. The choice is persisted.
void Player::setSort(TrackSort sort)
{
    m_sort = sort;
    m_sortedIndex.reset();
    m_albumTracks.clear();
    clearVisibleCaches();
    m_libraryDefaults.setText(sortKeyName, storedText(sort));
    Q_EMIT sortChanged();
}

// Only the album order and visible albums depend on the album sort. The track order and per-album
// lists stay.
void Player::setAlbumSort(AlbumSort sort)
{
    m_albumSort = sort;
    m_visibleAlbums.reset();
    m_albumOrder.reset();
    m_libraryDefaults.setText(albumSortKeyName, storedText(sort));
    Q_EMIT albumSortChanged();
}

// Drops only the visible lists. tracks() decides on its next call whether the new query narrows
// the last one.
void Player::setQuery(const QString& query)
{
    m_query = query;
    clearVisibleCaches();
    Q_EMIT queryChanged();
}

void Player::setAlert(const std::optional<QString>& alert)
{
    m_alert = alert;
    Q_EMIT alertChanged();
}

// Ending an import also ends a restore, since the restore's job ran inside the import.
void Player::setImporting(bool importing)
{
    m_importing = importing;
    if (!importing)
        m_restoring = false;
    Q_EMIT importingChanged();
}

void Player::setCurrent(const std::optional<Track>& track)
{
    m_current = track;
    Q_EMIT currentChanged();
}

void Player::setSelected(const std::optional<Track>& track)
{
    m_selected = track;
    Q_EMIT selectedChanged();
}

void Player::setDuration(double seconds)
{
    m_duration = seconds;
    Q_EMIT durationChanged();
}

void Player::setPlaying(bool playing)
{
    m_playing = playing;
    Q_EMIT playingChanged();
}

void Player::setLoading(bool loading)
{
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void Player::setShuffle(bool shuffle)
{
    m_shuffle = shuffle;
    m_libraryDefaults.setBoolean(shuffleKey, shuffle);
    Q_EMIT shuffleChanged();
}

void Player::setRepeatAll(bool repeatAll)
{
    m_repeatAll = repeatAll;
    m_libraryDefaults.setBoolean(repeatAllKey, repeatAll);
    Q_EMIT repeatAllChanged();
}

// The volume reaches the audio output only when one exists; otherwise it is only stored and
// persisted.
void Player::setVolume(double volume)
{
    m_volume = volume;
    m_libraryDefaults.setNumber(volumeKey, volume);
    if (audio)
        audio->setVolume(static_cast<float>(volume));
    Q_EMIT volumeChanged();
}

void Player::setAddFlacAndOpus(bool add)
{
    m_addFlacAndOpus = add;
    m_libraryDefaults.setBoolean(addFlacAndOpusKey(), add);
    Q_EMIT addFlacAndOpusChanged();
}

void Player::setImportRevision(int revision)
{
    m_importRevision = revision;
    Q_EMIT importRevisionChanged();
}

void Player::setDiscProgress(const std::optional<DiscProgress>& progress)
{
    m_discProgress = progress;
    Q_EMIT discProgressChanged();
}

void Player::setUnavailableCount(int count)
{
    m_unavailableCount = count;
    Q_EMIT unavailableCountChanged();
}

// followNames compares the names before and after, so that only the tracks whose names changed are
// refreshed in the index.
void Player::setNames(const Names& names)
{
    const Names before = std::exchange(m_names, names);
    followNames(before);
    Q_EMIT namesChanged();
}

// On first use, loads the set from settings and seeds m_savedOrder with the stored order. Later
// calls return the cached set.
const QSet<QString>& Player::savedPaths()
{
    if (!m_savedPaths) {
        QStringList stored = m_libraryDefaults.textList(libraryKey()).value_or(QStringList{});
        m_savedPaths = QSet<QString>(stored.begin(), stored.end());
        m_savedOrder.seed(std::move(stored), *m_savedPaths);
    }
    return *m_savedPaths;
}

// Adds only paths not yet saved, in their given order. The set is updated as it goes, so a path
// repeated in the input is added once. For example, with "a" saved, ["a","b","b"] adds ["b"].
// Settings are written only when something was added.
void Player::savePaths(const QStringList& paths)
{
    // Loads the set before it is dereferenced.
    static_cast<void>(savedPaths());
    QStringList added;
    for (const QString& path : paths) {
        if (!m_savedPaths->contains(path)) {
            m_savedPaths->insert(path);
            added.append(path);
        }
    }
    if (added.isEmpty())
        return;
    m_savedOrder.insert(std::move(added));
    m_libraryDefaults.setTextList(libraryKey(), m_savedOrder.paths());
}

// Removes the given paths from the set and the order. The stored list is rewritten only when at
// least one of them was saved.
void Player::forgetPaths(const QSet<QString>& paths)
{
    static_cast<void>(savedPaths());
    QSet<QString> removed;
    for (const QString& path : paths) {
        if (m_savedPaths->remove(path))
            removed.insert(path);
    }
    if (removed.isEmpty())
        return;
    m_savedOrder.remove(removed);
    m_libraryDefaults.setTextList(libraryKey(), m_savedOrder.paths());
}

// A restore job takes every format, including FLAC and Opus. Other jobs take addedFormats(), which
// follows the user's setting.
void Player::add(const QList<QUrl>& urls, bool restoring, bool recovering,
                 const QHash<QUrl, CDTrackMetadata>& disc, CDEncoding encoding)
{
    if (urls.isEmpty())
        return;
    pending.append(
        ImportJob{urls, restoring, recovering, disc, encoding, restoring ? FormatSet::withFlacAndOpus : addedFormats()});
    // A run already going reaches this job through pending.
    if (m_importing)
        return;
    // importing is set before startRun, which is to be called with it true.
    setImporting(true);
    if (m_importRunner)
        m_importRunner->startRun();
}

// Re-imports the saved paths in their stored order as one restoring job.
void Player::restore()
{
    static_cast<void>(savedPaths());
    const QStringList& paths = m_savedOrder.paths();
    if (paths.isEmpty())
        return;
    // The start-up waits for these; the second half is made beside the first.
    const auto urlsOf = [&paths](qsizetype begin, qsizetype end) {
        QList<QUrl> urls;
        urls.reserve(end - begin);
        for (qsizetype i = begin; i < end; ++i)
            urls.append(QUrl::fromLocalFile(paths.at(i)));
        return urls;
    };
    // The URL lists for the two halves are built on two threads. With 5 paths, half is 2: urls
    // gets paths 0–1 and secondHalf gets paths 2–4.
    const qsizetype half = paths.size() / 2;
    auto [secondHalf, urls] = sideBySide([&] { return urlsOf(half, paths.size()); }, [&] { return urlsOf(0, half); });
    // Appending the second half to the first keeps the stored order.
    urls.append(secondHalf);
    // Set before add, so it is already true when importing turns on. setImporting(false) clears
    // it.
    m_restoring = true;
    // A restore job has no disc, and it takes the first listed encoding.
    add(urls, true, false, {}, allCDEncodings().first());
}

QString Player::name(NameField field, const Track& track) const
{
    return displayName(m_names, field, track);
}

QString Player::albumName(const AlbumID& id) const
{
    return albumDisplayName(m_names, id);
}

AlbumID Player::displayAlbumID(const Track& track) const
{
    return lyrio::displayAlbumID(m_names, track);
}

void Player::rename(NameField field, const Track& track, const QString& newName)
{
    rename(field, QList<Track>{track}, newName, false);
}

// Blank names are ignored before any work is done. Unless individualAlbums is set, an album rename
// is widened to every track in the same displayed albums. The names are saved only when
// renamedTargets gives a result.
void Player::rename(NameField field, const QList<Track>& tracks, const QString& newName, bool individualAlbums)
{
    if (newName.trimmed().isEmpty())
        return;
    const auto names = renamedTargets(
        m_names, field, field == NameField::album && !individualAlbums ? withWholeAlbums(tracks) : tracks, newName);
    if (names)
        saveNames(*names);
}

// Applies the names first, which also updates the caches, then persists m_names to the standard
// store.
void Player::saveNames(const Names& names)
{
    setNames(names);
    SettingsStore::standard().setData(customNamesKey, m_names.toJson());
}

// The given tracks come first and unchanged. Then come the other tracks of their displayed albums,
// in the order positionsInAlbums gives, skipping any whose id was given.
QList<Track> Player::withWholeAlbums(const QList<Track>& tracks)
{
    // The index knows every track's displayed album: no pass over the
    // library computing them all again.
    const TrackIndex& index = indexedLibrary();
    QSet<AlbumID> albums;
    QSet<QUrl> given;
    for (const Track& track : tracks) {
        albums.insert(displayAlbumID(track));
        given.insert(track.id());
    }
    QList<Track> targets = tracks;
    for (int position : index.positionsInAlbums(albums)) {
        const Track& track = index.at(position).track;
        if (!given.contains(track.id()))
            targets.append(track);
    }
    return targets;
}

const TrackIndex& Player::indexedLibrary()
{
    // Built from the library, the names and the collation locale. It is kept current by
    // followLibrary and followNames until clearListingCaches drops it.
    if (!m_index)
        m_index = TrackIndex::build(m_library, m_names, m_collationLocale);
    return *m_index;
}

void Player::followLibrary(const QList<Track>& before, const TrackIndex::Prepared& prepared)
{
    // Without an index there is nothing to update; the caches are just cleared.
    if (!m_index)
        return clearListingCaches();
    // Read the new library as the old one less some tracks, plus tracks
    // appended: the old tracks that open it, in their old order, are kept.
    // Imports and removals change the library in just these ways.
    std::vector<int> newPosition(before.size(), -1);
    qsizetype kept = 0;
    // A greedy walk that advances in the new list only on a copy. Example: before [A,B,C], now
    // [A,C,D]. A maps to 0, B to -1 (removed), C to 1, so kept is 2 and D is appended.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (kept < m_library.size() && m_library.at(kept).isCopyOf(before.at(i)))
            newPosition[i] = int(kept++);
    }
    // Nothing kept, or more appended than kept (the cached library arriving
    // at start-up, say): a fresh build on every core is cheaper than
    // placing each new track into the old order.
    if (kept == 0 || m_library.size() - kept > kept)
        return clearListingCaches();
    // A removal means the index must renumber its positions through newPosition. renumber returns
    // the album groups it touched.
    const bool removed = kept < before.size();
    std::vector<int> touched;
    if (removed)
        touched = m_index->renumber(newPosition);
    // The appended tracks' positions, kept through size-1, in library order unless a prepared
    // order replaces it.
    std::vector<int> added(m_library.size() - kept);
    std::iota(added.begin(), added.end(), int(kept));
    if (!added.empty()) {
        const std::vector<int> joined = m_index->append(m_library.sliced(kept), m_names, prepared);
        touched.insert(touched.end(), joined.begin(), joined.end());
    }
    // In the order of the sort key already, when prepared for it: the
    // order's update then need not sort them (it checks that they are).
    if (const std::vector<int> order = prepared.orderBy(m_sort); order.size() == added.size()) {
        for (std::size_t i = 0; i < order.size(); ++i)
            added[i] = int(kept) + order[i];
    }
    if (m_sortedIndex)
        updateTrackOrder(*m_sortedIndex, *m_index, m_sort, removed ? &newPosition : nullptr, std::move(added));
    afterIndexChange(touched);
}

void Player::followNames(const Names& before)
{
    if (!m_index)
        return clearListingCaches();
    const auto paths = pathsWithOtherNames(before, m_names);
    // A change to the album-level table may rename any track, so everything is rebuilt.
    if (!paths)
        return clearListingCaches();
    const std::vector<int> positions = m_index->positionsOfPaths(*paths);
    // No indexed track's names changed: only the filter and the visible caches go.
    if (positions.empty())
        return afterIndexChange({});
    const std::vector<int> touched = m_index->refresh(positions, m_names);
    if (m_sortedIndex) {
        // The renamed tracks leave the order and come back under their new names.
        std::vector<int> newPosition(m_index->size());
        std::iota(newPosition.begin(), newPosition.end(), 0);
        for (int p : positions)
            newPosition[p] = -1;
        updateTrackOrder(*m_sortedIndex, *m_index, m_sort, &newPosition, positions);
    }
    afterIndexChange(touched);
}

void Player::afterIndexChange(const std::vector<int>& touchedAlbums)
{
    // Touched groups are re-placed in the album order. Their gathered track lists are dropped so
    // that unfilteredAlbums gathers them again. Groups past the list's size have nothing gathered
    // yet.
    if (m_albumOrder)
        updateAlbumOrder(*m_albumOrder, *m_index, m_albumSort, touchedAlbums);
    for (int group : touchedAlbums) {
        if (group < int(m_albumTracks.size()))
            m_albumTracks[group].reset();
    }
    // The last filter's matches are positions of the index as it was.
    m_lastMatches.clear();
    m_lastQuery.reset();
    clearVisibleCaches();
}

const TrackList& Player::tracks()
{
    // Cached until a cache clear: the sorted order, filtered by the query when there is one.
    if (m_visibleTracks)
        return *m_visibleTracks;
    const auto& index = indexedLibrary();
    // A fresh sorted order makes the per-album lists and the last filter's matches stale, since
    // both came from the old order.
    if (!m_sortedIndex) {
        m_sortedIndex = sortTrackIndex(index, m_sort);
        m_albumTracks.clear();
        m_lastMatches.clear();
        m_lastQuery.reset();
    }
    std::vector<int> visible;
    if (m_query.isEmpty()) {
        visible = *m_sortedIndex;
    } else {
        SearchQuery query(m_query);
        // Typing on mostly narrows the previous result: then only its
        // matches are searched again, not the whole library.
        const bool narrows = m_lastQuery && query.narrows(*m_lastQuery);
        // m_lastMatches is in sorted order already, so narrowing keeps the result sorted.
        visible = filterTrackIndex(index, narrows ? m_lastMatches : *m_sortedIndex, query);
        m_lastQuery = std::move(query);
        m_lastMatches = visible;
    }
    // Kept as a member for albums(), which groups these positions when a query is set.
    m_visibleIndices = QList<int>(visible.begin(), visible.end());
    m_visibleTracks = TrackList(m_library, m_visibleIndices);
    return *m_visibleTracks;
}

const QList<Album>& Player::albums()
{
    if (m_visibleAlbums)
        return *m_visibleAlbums;
    // tracks() also builds the index and the sorted order that the lines below use.
    static_cast<void>(tracks()); // fills m_visibleIndices
    if (!m_albumOrder)
        m_albumOrder = sortAlbumGroups(*m_index, m_albumSort);
    // With no query every album is shown, and gathered lists are reused. A query groups only the
    // visible tracks.
    m_visibleAlbums = m_query.isEmpty() ? unfilteredAlbums() : groupAlbums(*m_index, m_visibleIndices, *m_albumOrder);
    return *m_visibleAlbums;
}

QList<Album> Player::unfilteredAlbums()
{
    const TrackIndex& index = *m_index;
    // resize keeps the existing entries and adds empty ones for new groups.
    m_albumTracks.resize(index.albumGroups().size());
    std::vector<char> missing(m_albumTracks.size(), 0);
    bool anyMissing = false;
    for (int group : *m_albumOrder) {
        if (!m_albumTracks[group]) {
            m_albumTracks[group].emplace().reserve(index.albumGroups()[group].size);
            missing[group] = 1;
            anyMissing = true;
        }
    }
    // One pass over the sorted order gathers the tracks of every album
    // that changed, each in track order.
    for (size_t i = 0; anyMissing && i < m_sortedIndex->size(); ++i) {
        const int position = (*m_sortedIndex)[i];
        const int group = index.groupAt(position);
        if (missing[group])
            m_albumTracks[group]->append(index.at(position).track);
    }
    for (size_t group = 0; anyMissing && group < missing.size(); ++group) {
        // Tracks were gathered in sorted order; putInAlbumOrder then arranges each new list.
        if (missing[group])
            putInAlbumOrder(*m_albumTracks[group]);
    }
    QList<Album> albums;
    albums.reserve(qsizetype(m_albumOrder->size()));
    for (int group : *m_albumOrder)
        albums.append(Album{index.albumOf(group).displayAlbum, *m_albumTracks[group]});
    return albums;
}

QString Player::sortKey(const Track& track) const
{
    // The display name of the field the current track sort is by.
    switch (m_sort) {
    case TrackSort::title: return name(NameField::title, track);
    case TrackSort::artist: return name(NameField::artist, track);
    case TrackSort::album: return name(NameField::album, track);
    }
    Q_UNREACHABLE();
}

void Player::clearListingCaches()
{
    // Drops everything derived from the index, so the next tracks() or albums() rebuilds it all.
    m_index.reset();
    m_albumOrder.reset();
    m_sortedIndex.reset();
    m_albumTracks.clear();
    clearVisibleCaches();
}

void Player::clearVisibleCaches()
{
    m_visibleTracks.reset();
    m_visibleAlbums.reset();
}

void Player::setCollationLocale(const QLocale& locale)
{
    m_collationLocale = locale;
    // Collation shapes the index and both orders, so all of them are rebuilt on the next read.
    clearListingCaches();
}

} // namespace lyrio
