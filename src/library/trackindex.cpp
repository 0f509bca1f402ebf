#include "library/trackindex.h"

#include "model/textorder.h"

#include <QHash>
#include <QtConcurrent>

#include <algorithm>
#include <numeric>

namespace lyrio {

namespace {

// Control characters no name should hold; a query containing one matches
// nothing, since it could otherwise match across fields or tracks.
constexpr QChar fieldSeparator = QChar(0x1F);
constexpr QChar trackSeparator = QChar(0x1E);

// Artists and albums repeat across tracks: one key per distinct text.
class KeyCache {
public:
    explicit KeyCache(const QCollator& collator) : m_collator(collator) {}
    QCollatorSortKey key(const QString& text)
    {
        auto it = m_keys.constFind(text);
        if (it == m_keys.cend())
            it = m_keys.insert(text, m_collator.sortKey(text));
        return *it;
    }

private:
    QCollator m_collator;
    QHash<QString, QCollatorSortKey> m_keys;
};

struct Indexed {
    IndexedTrack track;
    QString searchText;
};

Indexed indexed(const Track& track, const Names& names, const QCollator& collator, KeyCache& keys)
{
    QString title = displayName(names, NameField::title, track);
    QString artist = displayName(names, NameField::artist, track);
    QString album = displayName(names, NameField::album, track);
    QString searchText = foldForSearch(title) + fieldSeparator + foldForSearch(artist) + fieldSeparator
                         + foldForSearch(album) + trackSeparator;
    return Indexed{IndexedTrack{track,
                        track.path(),
                        title,
                        artist,
                        album,
                        AlbumID(artist, album),
                        collator.sortKey(title),
                        keys.key(artist),
                        keys.key(album)},
                   std::move(searchText)};
}

} // namespace

TrackIndex buildTrackIndex(const QList<Track>& library, const Names& names, const QLocale& locale)
{
    // Split into one contiguous run per core; each worker owns its collator
    // (QCollator is not shareable across threads) and its key cache.
    const int workers = std::max(1, QThread::idealThreadCount());
    const qsizetype runLength = (library.size() + workers - 1) / workers;
    std::vector<std::vector<Indexed>> runs(workers);
    std::vector<int> runNumbers(workers);
    std::iota(runNumbers.begin(), runNumbers.end(), 0);
    QtConcurrent::blockingMap(runNumbers, [&](int run) {
        const QCollator collator = standardCollator(locale);
        KeyCache keys(collator);
        const qsizetype begin = run * runLength;
        const qsizetype end = std::min(library.size(), begin + runLength);
        auto& out = runs[run];
        if (begin < end)
            out.reserve(end - begin);
        for (qsizetype i = begin; i < end; ++i)
            out.push_back(indexed(library.at(i), names, collator, keys));
    });
    TrackIndex index;
    index.tracks.reserve(library.size());
    index.searchStart.reserve(library.size() + 1);
    qsizetype corpusLength = 0;
    for (const auto& run : runs) {
        for (const Indexed& entry : run)
            corpusLength += entry.searchText.size();
    }
    index.searchCorpus.reserve(corpusLength);
    for (auto& run : runs) {
        for (Indexed& entry : run) {
            index.searchStart.push_back(index.searchCorpus.size());
            index.searchCorpus.append(entry.searchText);
            index.tracks.push_back(std::move(entry.track));
        }
    }
    index.searchStart.push_back(index.searchCorpus.size());

    QHash<AlbumID, int> groups;
    for (int i = 0; i < int(index.tracks.size()); ++i) {
        IndexedTrack& t = index.tracks[i];
        auto it = groups.constFind(t.displayAlbum);
        if (it == groups.cend()) {
            it = groups.insert(t.displayAlbum, int(index.albumFirstTrack.size()));
            index.albumFirstTrack.push_back(i);
        }
        t.albumGroup = *it;
    }
    return index;
}

std::vector<int> sortTrackIndex(const TrackIndex& trackIndex, TrackSort sort)
{
    const std::vector<IndexedTrack>& index = trackIndex.tracks;
    const auto field = [sort](const IndexedTrack& t) -> const QCollatorSortKey& {
        switch (sort) {
        case TrackSort::title: return t.titleKey;
        case TrackSort::artist: return t.artistKey;
        case TrackSort::album: return t.albumKey;
        }
        Q_UNREACHABLE();
    };
    // Sorting compact entries keeps the common case (the sort field decides)
    // off the large index records.
    struct Entry {
        const QCollatorSortKey* key;
        int position;
    };
    std::vector<Entry> entries;
    entries.reserve(index.size());
    for (int i = 0; i < int(index.size()); ++i)
        entries.push_back(Entry{&field(index[i]), i});
    std::sort(entries.begin(), entries.end(), [&](const Entry& ea, const Entry& eb) {
        if (int c = ea.key->compare(*eb.key))
            return c < 0;
        const IndexedTrack& a = index[ea.position];
        const IndexedTrack& b = index[eb.position];
        if (int c = a.titleKey.compare(b.titleKey))
            return c < 0;
        if (int c = a.artistKey.compare(b.artistKey))
            return c < 0;
        if (int c = a.albumKey.compare(b.albumKey))
            return c < 0;
        return plainTextLess(a.path, b.path);
    });
    std::vector<int> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries)
        order.push_back(entry.position);
    return order;
}

QString foldQuery(const QString& query)
{
    return foldForSearch(query);
}

std::vector<int> filterTrackIndex(const TrackIndex& index, const std::vector<int>& candidates,
                                  const QString& foldedQuery)
{
    if (foldedQuery.isEmpty()) // a query of combining marks only
        return candidates;
    std::vector<int> matches;
    if (foldedQuery.contains(fieldSeparator) || foldedQuery.contains(trackSeparator))
        return matches;
    if (candidates.size() < index.tracks.size()) {
        for (int i : candidates) {
            if (index.searchText(i).contains(foldedQuery))
                matches.push_back(i);
        }
        return matches;
    }
    // One pass over the corpus; after a hit, go on at the next track.
    std::vector<char> matched(index.tracks.size(), 0);
    const QStringView corpus(index.searchCorpus);
    qsizetype from = 0;
    while ((from = corpus.indexOf(foldedQuery, from)) >= 0) {
        const auto next = std::upper_bound(index.searchStart.begin(), index.searchStart.end(), from);
        matched[next - index.searchStart.begin() - 1] = 1;
        from = *next;
    }
    for (int i : candidates) {
        if (matched[i])
            matches.push_back(i);
    }
    return matches;
}

std::vector<int> sortAlbumGroups(const TrackIndex& index, AlbumSort sort)
{
    const auto sortField = [sort](const IndexedTrack& t) -> const QCollatorSortKey& {
        return sort == AlbumSort::artist ? t.artistKey : t.albumKey;
    };
    std::vector<int> order(index.albumFirstTrack.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int ga, int gb) {
        const IndexedTrack& a = index.tracks[index.albumFirstTrack[ga]];
        const IndexedTrack& b = index.tracks[index.albumFirstTrack[gb]];
        if (int c = sortField(a).compare(sortField(b)))
            return c < 0;
        if (int c = a.albumKey.compare(b.albumKey))
            return c < 0;
        if (int c = a.artistKey.compare(b.artistKey))
            return c < 0;
        if (a.album != b.album)
            return plainTextLess(a.album, b.album);
        return plainTextLess(a.artist, b.artist);
    });
    return order;
}

QList<Album> groupAlbums(const TrackIndex& index, const QList<int>& visible, const std::vector<int>& albumOrder)
{
    std::vector<int> counts(index.albumFirstTrack.size(), 0);
    for (int i : visible)
        ++counts[index.tracks[i].albumGroup];
    std::vector<QList<Track>> members(counts.size());
    for (size_t g = 0; g < counts.size(); ++g)
        members[g].reserve(counts[g]);
    for (int i : visible)
        members[index.tracks[i].albumGroup].append(index.tracks[i].track);

    QList<Album> albums;
    for (int g : albumOrder) {
        if (!members[g].isEmpty())
            albums.append(Album{index.tracks[index.albumFirstTrack[g]].displayAlbum, std::move(members[g])});
    }
    return albums;
}

} // namespace lyrio
