// Sorting, filtering and grouping over a TrackIndex, and bringing a sorted
// order up to date after a small change without sorting it all again.
#include "library/trackindex.h"

#include "model/albumorder.h"
#include "model/textorder.h"
#include "platform/sidebyside.h"

#include <algorithm>
#include <numeric>

namespace lyrio {

namespace {

// Below this many tracks a second thread costs more than it saves.
constexpr size_t parallelSortFrom = 20000;

const QCollatorSortKey& sortField(const IndexedTrack& t, TrackSort sort)
{
    switch (sort) {
    case TrackSort::title: return t.titleKey;
    case TrackSort::artist: return t.artistKey;
    case TrackSort::album: return t.albumKey;
    }
    Q_UNREACHABLE();
}

// The order after the sort field has compared equal.
bool tieLess(const IndexedTrack& a, const IndexedTrack& b)
{
    if (int c = a.titleKey.compare(b.titleKey))
        return c < 0;
    if (int c = a.artistKey.compare(b.artistKey))
        return c < 0;
    if (int c = a.albumKey.compare(b.albumKey))
        return c < 0;
    // Two files may have paths that differ only in their Unicode form.
    if (plainTextLess(a.path, b.path))
        return true;
    if (plainTextLess(b.path, a.path))
        return false;
    return a.path < b.path;
}

// Albums compare by their display identity: the album artist, not the
// artist of the track that represents the album.
bool albumLess(const IndexedTrack& a, const IndexedTrack& b, AlbumSort sort)
{
    const auto field = [sort](const IndexedTrack& t) -> const QCollatorSortKey& {
        return sort == AlbumSort::artist ? t.albumArtistKey : t.albumKey;
    };
    if (int c = field(a).compare(field(b)))
        return c < 0;
    if (int c = a.albumKey.compare(b.albumKey))
        return c < 0;
    if (int c = a.albumArtistKey.compare(b.albumArtistKey))
        return c < 0;
    // Names that differ only in their Unicode form are one name: then the
    // artists decide, so that distinct albums never tie.
    if (plainTextLess(a.album, b.album))
        return true;
    if (plainTextLess(b.album, a.album))
        return false;
    return plainTextLess(a.albumArtist, b.albumArtist);
}

// Merges the sorted `added` into the sorted `order`: a binary search per
// added element and one pass of copying.
template <typename Less>
void mergeSorted(std::vector<int>& order, const std::vector<int>& added, Less less)
{
    if (added.empty())
        return;
    std::vector<int> merged;
    merged.reserve(order.size() + added.size());
    auto from = order.cbegin();
    for (int a : added) {
        const auto to = std::upper_bound(from, order.cend(), a, less);
        merged.insert(merged.end(), from, to);
        merged.push_back(a);
        from = to;
    }
    merged.insert(merged.end(), from, order.cend());
    order = std::move(merged);
}

} // namespace

bool trackLess(const IndexedTrack& a, const IndexedTrack& b, TrackSort sort)
{
    if (int c = sortField(a, sort).compare(sortField(b, sort)))
        return c < 0;
    return tieLess(a, b);
}

std::vector<int> sortTrackIndex(const TrackIndex& trackIndex, TrackSort sort)
{
    // Sorting compact entries keeps the common case (the sort field decides)
    // off the large index records.
    struct Entry {
        const QCollatorSortKey* key;
        int position;
    };
    std::vector<Entry> entries;
    entries.reserve(trackIndex.size());
    for (int i = 0; i < trackIndex.size(); ++i)
        entries.push_back(Entry{&sortField(trackIndex.at(i), sort), i});
    const auto less = [&](const Entry& ea, const Entry& eb) {
        if (int c = ea.key->compare(*eb.key))
            return c < 0;
        return tieLess(trackIndex.at(ea.position), trackIndex.at(eb.position));
    };
    // A large library sorts its two halves side by side and merges them: at
    // start-up the whole listing waits for this sort.
    if (entries.size() >= parallelSortFrom) {
        const auto middle = entries.begin() + std::ptrdiff_t(entries.size() / 2);
        sideBySide([&] { std::sort(entries.begin(), middle, less); }, [&] { std::sort(middle, entries.end(), less); });
        std::inplace_merge(entries.begin(), middle, entries.end(), less);
    } else {
        std::sort(entries.begin(), entries.end(), less);
    }
    std::vector<int> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries)
        order.push_back(entry.position);
    return order;
}

void updateTrackOrder(std::vector<int>& order, const TrackIndex& index, TrackSort sort,
                      const std::vector<int>* newPosition, std::vector<int> added)
{
    if (newPosition) {
        std::vector<int> kept;
        kept.reserve(order.size());
        for (int p : order) {
            if ((*newPosition)[p] >= 0)
                kept.push_back((*newPosition)[p]);
        }
        order = std::move(kept);
    }
    const auto less = [&](int a, int b) { return trackLess(index.at(a), index.at(b), sort); };
    if (!std::is_sorted(added.begin(), added.end(), less))
        std::sort(added.begin(), added.end(), less);
    mergeSorted(order, added, less);
}

std::vector<int> filterTrackIndex(const TrackIndex& index, const std::vector<int>& candidates,
                                  const SearchQuery& query)
{
    if (query.isEmpty()) // a query of combining marks only
        return candidates;
    std::vector<int> matches;
    const QStringList& needles = query.needles();
    const auto crossesTexts = [](const QString& needle) {
        return needle.contains(searchFieldSeparator) || needle.contains(searchTrackSeparator);
    };
    if (std::any_of(needles.cbegin(), needles.cend(), crossesTexts))
        return matches;
    // Few candidates (typing on narrows the last result) are looked at one
    // by one; many are marked by one scan of the whole corpus per needle,
    // the longest (likely the rarest) first, until few are left.
    const auto fewOf = [&index](qsizetype count) { return count * 8 < index.size(); };
    QStringList left = needles;
    std::stable_sort(left.begin(), left.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    std::vector<int> pool = candidates;
    while (!left.isEmpty() && !fewOf(qsizetype(pool.size()))) {
        std::vector<char> matched(index.size(), 0);
        index.corpus().markMatches(left.takeFirst(), matched);
        std::erase_if(pool, [&matched](int i) { return !matched[i]; });
    }
    for (int i : pool) {
        const QStringView text = index.corpus().text(i);
        if (std::all_of(left.cbegin(), left.cend(), [text](const QString& needle) { return text.contains(needle); }))
            matches.push_back(i);
    }
    return matches;
}

std::vector<int> sortAlbumGroups(const TrackIndex& index, AlbumSort sort)
{
    std::vector<int> order;
    order.reserve(index.albumGroups().size());
    for (int g = 0; g < int(index.albumGroups().size()); ++g) {
        if (index.albumGroups()[g].size > 0)
            order.push_back(g);
    }
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return albumLess(index.albumOf(a), index.albumOf(b), sort); });
    return order;
}

void updateAlbumOrder(std::vector<int>& order, const TrackIndex& index, AlbumSort sort,
                      const std::vector<int>& touched)
{
    if (touched.empty())
        return;
    std::vector<char> isTouched(index.albumGroups().size(), 0);
    for (int g : touched)
        isTouched[g] = 1;
    std::erase_if(order, [&](int g) { return isTouched[g] != 0; });
    std::vector<int> added;
    for (int g : touched) {
        if (isTouched[g] && index.albumGroups()[g].size > 0)
            added.push_back(g);
        isTouched[g] = 0; // each group once
    }
    const auto less = [&](int a, int b) { return albumLess(index.albumOf(a), index.albumOf(b), sort); };
    std::sort(added.begin(), added.end(), less);
    mergeSorted(order, added, less);
}

QList<Album> groupAlbums(const TrackIndex& index, const QList<int>& visible, const std::vector<int>& albumOrder)
{
    std::vector<int> counts(index.albumGroups().size(), 0);
    for (int i : visible)
        ++counts[index.groupAt(i)];
    std::vector<QList<Track>> members(counts.size());
    for (size_t g = 0; g < counts.size(); ++g)
        members[g].reserve(counts[g]);
    for (int i : visible)
        members[index.groupAt(i)].append(index.at(i).track);

    QList<Album> albums;
    for (int g : albumOrder) {
        if (!members[g].isEmpty()) {
            putInAlbumOrder(members[g]);
            albums.append(Album{index.albumOf(g).displayAlbum, std::move(members[g])});
        }
    }
    return albums;
}

} // namespace lyrio
