/*
 * Turns library tracks into indexed entries and keeps them at their library positions, together
 * with album groups and a search corpus. indexedHere makes the entries on one thread, indexed
 * splits large batches across workers, and append takes a Prepared batch instead when fits accepts
 * it. place writes an entry at a position, adds its search text to the corpus and counts it in its
 * album group, while leaveGroup takes a track out of its group. append, renumber and refresh
 * combine these steps and return the touched group numbers. After any step that can clear a
 * group's first track, findFirstTracks must run to set it again.
 */
#include "library/trackindex.h"

#include "model/textorder.h"

#include <QtConcurrent>

#include <algorithm>
#include <numeric>

namespace lyrio {

namespace {

// Below this many tracks, indexing on the calling thread beats starting
// workers with collators of their own.
constexpr qsizetype parallelFrom = 256;

// Artists and albums repeat across tracks: their collation keys and folded
// search texts are made once per distinct text.
class RepeatedTexts {
public:
    // The collation key and the folded search text of one distinct text.
    struct Forms {
        QCollatorSortKey key;
        QString folded;
    };

    explicit RepeatedTexts(const QCollator& collator) : m_collator(collator) {}
    // A copy: a later insertion may move what a reference would point at.
    Forms of(const QString& text)
    {
        // One sortKey and one fold per distinct text in this cache; each indexedHere call has its
        // own cache, so a parallel build repeats the work once per run.
        auto it = m_forms.constFind(text);
        if (it == m_forms.cend())
            it = m_forms.insert(text, Forms{m_collator.sortKey(text), foldForSearch(text)});
        return *it;
    }

private:
    // Held by reference, so the collator passed in must outlive this cache.
    const QCollator& m_collator;
    QHash<QString, Forms> m_forms;
};

template <typename Entry>
Entry indexedTrack(const Track& track, const Names& names, const QCollator& collator, RepeatedTexts& texts)
{
    QString title = displayName(names, NameField::title, track);
    QString artist = displayName(names, NameField::artist, track);
    QString album = displayName(names, NameField::album, track);
    QString albumArtist = displayAlbumArtist(names, track);
    const RepeatedTexts::Forms artistForms = texts.of(artist);
    const RepeatedTexts::Forms albumForms = texts.of(album);
    // When the album artist equals the artist, its forms are reused without a second lookup.
    const RepeatedTexts::Forms albumArtistForms = albumArtist == artist ? artistForms : texts.of(albumArtist);
    // Layout: title, artist, album and, if it differs, the album artist, joined by field
    // separators. filterTrackIndex rejects needles that contain a separator, so no match spans two
    // fields.
    QString searchText = foldForSearch(title) + searchFieldSeparator + artistForms.folded + searchFieldSeparator
                         + albumForms.folded;
    // The album artist is searched too, where it says more than the artist.
    if (albumArtistForms.folded != artistForms.folded)
        searchText += searchFieldSeparator + albumArtistForms.folded;
    // The track separator ends every track's text in the corpus.
    searchText += searchTrackSeparator;
    AlbumID displayAlbum(albumArtist, album);
    QCollatorSortKey titleKey = collator.sortKey(title);
    // The path hash travels with the entry so positionsOfPaths can test hashes before it compares
    // strings.
    return Entry{IndexedTrack{track,
                     track.path(),
                     std::move(title),
                     std::move(artist),
                     std::move(album),
                     std::move(albumArtist),
                     std::move(displayAlbum),
                     std::move(titleKey),
                     artistForms.key,
                     albumForms.key,
                     albumArtistForms.key},
        std::move(searchText), qHash(track.path())};
}

// Only skips a repeat of the last group, so interleaved groups can repeat: groups 3, 5, 3 give [3,
// 5, 3]. findFirstTracks and updateAlbumOrder each handle a group once.
void markTouched(std::vector<int>& touched, int group)
{
    if (touched.empty() || touched.back() != group)
        touched.push_back(group);
}

} // namespace

// Sequential, with one RepeatedTexts shared by the whole run.
std::vector<TrackIndex::Indexed> TrackIndex::indexedHere(
    const Track* tracks, qsizetype count, const Names& names, const QCollator& collator)
{
    std::vector<Indexed> out;
    out.reserve(count);
    RepeatedTexts texts(collator);
    for (qsizetype i = 0; i < count; ++i)
        out.push_back(indexedTrack<Indexed>(tracks[i], names, collator, texts));
    return out;
}

std::vector<TrackIndex::Indexed> TrackIndex::indexed(const Track* tracks, qsizetype count, const Names& names) const
{
    // Small batches use the index's own collator on the calling thread.
    if (count < parallelFrom)
        return indexedHere(tracks, count, names, m_collator);
    std::vector<Indexed> out;
    out.reserve(count);
    // One contiguous run per core; each worker owns its collator (QCollator
    // is not shareable across threads) and its cache of repeated texts.
    const int workers = std::max(1, QThread::idealThreadCount());
    // Ceiling division: 1001 tracks on 8 workers give runs of 126, and the last run has 119. With
    // 300 tracks on 32 workers the runs hold 10, and the last two are empty because begin is
    // clamped to count.
    const qsizetype runLength = (count + workers - 1) / workers;
    std::vector<std::vector<Indexed>> runs(workers);
    std::vector<int> runNumbers(workers);
    std::iota(runNumbers.begin(), runNumbers.end(), 0);
    // blockingMap returns only when every run is done, so the reference captures stay valid. Each
    // worker builds its collator from this local copy of the locale.
    const QLocale locale = m_locale;
    QtConcurrent::blockingMap(runNumbers, [&](int run) {
        const qsizetype begin = std::min(count, run * runLength);
        const qsizetype end = std::min(count, begin + runLength);
        // Each run writes only its own slot in runs.
        runs[run] = indexedHere(tracks + begin, end - begin, names, standardCollator(locale));
    });
    // Joining the runs in run order keeps library order.
    for (auto& run : runs)
        std::move(run.begin(), run.end(), std::back_inserter(out));
    return out;
}

// Keeps the inputs so fits can compare them, along with the entries and their order for one sort.
struct TrackIndex::Prepared::Entries {
    QList<Track> tracks;
    Names names;
    QLocale locale;
    std::vector<Indexed> indexed;
    TrackSort sort;
    std::vector<int> order;
};

TrackIndex::Prepared TrackIndex::prepare(
    const QList<Track>& tracks, const Names& names, const QLocale& locale, TrackSort sort)
{
    auto entries = std::make_shared<Prepared::Entries>();
    entries->tracks = tracks;
    entries->names = names;
    entries->locale = locale;
    // On the calling thread alone: it is a background thread already.
    entries->indexed = indexedHere(tracks.constData(), tracks.size(), names, standardCollator(locale));
    entries->sort = sort;
    // These are positions within the prepared tracks, not library positions.
    entries->order.resize(entries->indexed.size());
    std::iota(entries->order.begin(), entries->order.end(), 0);
    const auto& indexed = entries->indexed;
    std::sort(entries->order.begin(), entries->order.end(),
        [&indexed, sort](int a, int b) { return trackLess(indexed[a].track, indexed[b].track, sort); });
    Prepared prepared;
    prepared.m_entries = std::move(entries);
    return prepared;
}

std::vector<int> TrackIndex::Prepared::orderBy(TrackSort sort) const
{
    // Returns a copy. It is empty when nothing was prepared or the prepared sort was another key.
    return m_entries && m_entries->sort == sort ? m_entries->order : std::vector<int>();
}

bool TrackIndex::fits(const Prepared& prepared, const QList<Track>& tracks, const Names& names) const
{
    const auto& entries = prepared.m_entries;
    // The four-iterator std::equal also requires both lists to have the same length.
    return entries && entries->locale == m_locale && entries->names == names
        && std::equal(tracks.cbegin(), tracks.cend(), entries->tracks.cbegin(), entries->tracks.cend(),
            [](const Track& a, const Track& b) { return a.isCopyOf(b); });
}

TrackIndex TrackIndex::build(const QList<Track>& library, const Names& names, const QLocale& locale)
{
    TrackIndex index;
    index.m_locale = locale;
    index.m_collator = standardCollator(locale);
    // The touched groups are dropped, since every group of a fresh index is new.
    static_cast<void>(index.append(library, names));
    return index;
}

// The position is either size(), which appends, or an existing position that refresh is filling
// again.
void TrackIndex::place(int position, Indexed entry, std::vector<int>& touched)
{
    auto it = m_groupOf.constFind(entry.track.displayAlbum);
    if (it == m_groupOf.cend()) {
        // A new display album gets the next group number, and its number never changes afterwards.
        it = m_groupOf.insert(entry.track.displayAlbum, int(m_groups.size()));
        m_groups.emplace_back();
    }
    AlbumGroup& group = m_groups[*it];
    // A group whose first track left during this change has an unknown
    // first track; findFirstTracks settles it.
    if (group.size == 0 || (group.first >= 0 && position < group.first))
        group.first = position;
    ++group.size;
    markTouched(touched, *it);
    m_corpus.add(position, entry.searchText);
    if (position == size()) {
        m_tracks.push_back(std::make_unique<IndexedTrack>(std::move(entry.track)));
        m_pathHash.push_back(entry.pathHash);
        m_groupAt.push_back(*it);
    } else {
        *m_tracks[position] = std::move(entry.track);
        m_pathHash[position] = entry.pathHash;
        m_groupAt[position] = *it;
    }
}

void TrackIndex::leaveGroup(int position, std::vector<int>& touched)
{
    const int number = m_groupAt[position];
    AlbumGroup& group = m_groups[number];
    --group.size;
    // A negative first with a positive size marks the group for findFirstTracks.
    if (group.first == position)
        group.first = -1;
    markTouched(touched, number);
}

// Scans positions from 0 and stops once each group with an unknown first is found. Empty groups
// keep -1.
void TrackIndex::findFirstTracks(const std::vector<int>& groups)
{
    std::vector<char> unknown(m_groups.size(), 0);
    int missing = 0;
    for (int g : groups) {
        if (m_groups[g].first < 0 && m_groups[g].size > 0 && !unknown[g]) {
            unknown[g] = 1;
            ++missing;
        }
    }
    for (int p = 0; missing > 0 && p < size(); ++p) {
        const int g = m_groupAt[p];
        if (unknown[g]) {
            unknown[g] = 0;
            m_groups[g].first = p;
            --missing;
        }
    }
}

std::vector<int> TrackIndex::append(const QList<Track>& tracks, const Names& names, const Prepared& prepared)
{
    // The entries are copied from the shared prepared data, which is const.
    std::vector<Indexed> entries = fits(prepared, tracks, names) ? prepared.m_entries->indexed
                                                                   : indexed(tracks.constData(), tracks.size(), names);
    std::vector<int> touched;
    const int start = size();
    // On the first fill, reserves exactly, including the corpus's total character count.
    if (start == 0) {
        m_tracks.reserve(entries.size());
        m_pathHash.reserve(entries.size());
        m_groupAt.reserve(entries.size());
        qsizetype characters = 0;
        for (const Indexed& entry : entries)
            characters += entry.searchText.size();
        m_corpus.reserve(int(entries.size()), characters);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        place(start + int(i), std::move(entries[i]), touched);
    return touched;
}

// A survivor is moved to its rank among the kept tracks, so newPosition for a kept track must
// equal that rank: {0, -1, 1} moves position 2 to 1.
std::vector<int> TrackIndex::renumber(const std::vector<int>& newPosition)
{
    std::vector<int> touched;
    int kept = 0;
    for (int p = 0; p < size(); ++p) {
        if (newPosition[p] < 0) {
            leaveGroup(p, touched);
        } else if (kept++ != p) {
            m_tracks[kept - 1] = std::move(m_tracks[p]);
            m_pathHash[kept - 1] = m_pathHash[p];
            m_groupAt[kept - 1] = m_groupAt[p];
        }
    }
    m_tracks.erase(m_tracks.begin() + kept, m_tracks.end());
    m_pathHash.resize(kept);
    m_groupAt.resize(kept);
    // A first that left is already -1 from leaveGroup, so only survivors are remapped here.
    for (AlbumGroup& group : m_groups) {
        if (group.first >= 0)
            group.first = newPosition[group.first];
    }
    m_corpus.renumber(newPosition, kept);
    // Sets the first track of groups that lost it.
    findFirstTracks(touched);
    return touched;
}

// Every track leaves its group and the corpus before any is placed again, since new names can move
// a track to another group.
std::vector<int> TrackIndex::refresh(const std::vector<int>& positions, const Names& names)
{
    std::vector<int> touched;
    QList<Track> tracks;
    tracks.reserve(positions.size());
    for (int p : positions) {
        leaveGroup(p, touched);
        m_corpus.drop(p);
        // Copies the Track out, because place later overwrites the record.
        tracks.append(m_tracks[p]->track);
    }
    // A refresh of 256 or more tracks goes through the parallel path.
    std::vector<Indexed> entries = indexed(tracks.constData(), tracks.size(), names);
    for (size_t i = 0; i < entries.size(); ++i)
        place(positions[i], std::move(entries[i]), touched);
    findFirstTracks(touched);
    return touched;
}

std::vector<int> TrackIndex::positionsOfPaths(const QSet<QString>& paths) const
{
    // Sorted hashes allow a binary search per position. paths.contains then confirms the match,
    // which rules out hash collisions.
    std::vector<size_t> hashes;
    hashes.reserve(paths.size());
    for (const QString& path : paths)
        hashes.push_back(qHash(path));
    std::sort(hashes.begin(), hashes.end());
    std::vector<int> positions;
    for (int p = 0; p < size(); ++p) {
        if (std::binary_search(hashes.begin(), hashes.end(), m_pathHash[p]) && paths.contains(m_tracks[p]->path))
            positions.push_back(p);
    }
    return positions;
}

std::vector<int> TrackIndex::positionsInAlbums(const QSet<AlbumID>& albums) const
{
    // Albums not in the index are ignored. If none are known, the scan is skipped and the result
    // is empty.
    std::vector<char> wanted(m_groups.size(), 0);
    bool any = false;
    for (const AlbumID& album : albums) {
        const auto it = m_groupOf.constFind(album);
        if (it != m_groupOf.cend()) {
            wanted[*it] = 1;
            any = true;
        }
    }
    std::vector<int> positions;
    for (int p = 0; any && p < size(); ++p) {
        if (wanted[m_groupAt[p]])
            positions.push_back(p);
    }
    return positions;
}

} // namespace lyrio
