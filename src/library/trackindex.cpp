#include "library/trackindex.h"

#include "model/textorder.h"

#include <QHash>
#include <QtConcurrent>

#include <algorithm>
#include <numeric>

namespace lyrio {

namespace {

constexpr QChar fieldSeparator = QChar(0x1F);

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

IndexedTrack indexed(const Track& track, const Names& names, const QCollator& collator, KeyCache& keys)
{
    QString title = displayName(names, NameField::title, track);
    QString artist = displayName(names, NameField::artist, track);
    QString album = displayName(names, NameField::album, track);
    QString searchText = foldForSearch(title) + fieldSeparator + foldForSearch(artist) + fieldSeparator
                         + foldForSearch(album);
    return IndexedTrack{track,
                        track.path(),
                        title,
                        artist,
                        album,
                        AlbumID(artist, album),
                        collator.sortKey(title),
                        keys.key(artist),
                        keys.key(album),
                        std::move(searchText)};
}

} // namespace

std::vector<IndexedTrack> buildTrackIndex(const QList<Track>& library, const Names& names, const QLocale& locale)
{
    // Split into one contiguous run per core; each worker owns its collator
    // (QCollator is not shareable across threads) and its key cache.
    const int workers = std::max(1, QThread::idealThreadCount());
    const qsizetype runLength = (library.size() + workers - 1) / std::max(1, workers);
    std::vector<std::vector<IndexedTrack>> runs(workers);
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
    std::vector<IndexedTrack> index;
    index.reserve(library.size());
    for (auto& run : runs)
        std::move(run.begin(), run.end(), std::back_inserter(index));
    return index;
}

std::vector<int> sortTrackIndex(const std::vector<IndexedTrack>& index, TrackSort sort)
{
    const auto field = [sort](const IndexedTrack& t) -> const QCollatorSortKey& {
        switch (sort) {
        case TrackSort::title: return t.titleKey;
        case TrackSort::artist: return t.artistKey;
        case TrackSort::album: return t.albumKey;
        }
        Q_UNREACHABLE();
    };
    std::vector<int> order(index.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int ia, int ib) {
        const IndexedTrack& a = index[ia];
        const IndexedTrack& b = index[ib];
        if (int c = field(a).compare(field(b)))
            return c < 0;
        if (int c = a.titleKey.compare(b.titleKey))
            return c < 0;
        if (int c = a.artistKey.compare(b.artistKey))
            return c < 0;
        if (int c = a.albumKey.compare(b.albumKey))
            return c < 0;
        return plainTextLess(a.path, b.path);
    });
    return order;
}

QString foldQuery(const QString& query)
{
    return foldForSearch(query);
}

std::vector<int> filterTrackIndex(const std::vector<IndexedTrack>& index, const std::vector<int>& candidates,
                                  const QString& foldedQuery)
{
    std::vector<int> matches;
    if (foldedQuery.contains(fieldSeparator)) {
        // The separator is a control character no name should hold; such a
        // query would match across fields, so it matches nothing at all.
        return matches;
    }
    for (int i : candidates) {
        if (index[i].searchText.contains(foldedQuery))
            matches.push_back(i);
    }
    return matches;
}

QList<Album> groupAlbums(const std::vector<IndexedTrack>& index, const std::vector<int>& visible, AlbumSort sort)
{
    struct Group {
        int first; // index position of the album's first track: its keys
        QList<Track> tracks;
    };
    QHash<AlbumID, qsizetype> groupOf;
    std::vector<Group> groups;
    for (int i : visible) {
        const IndexedTrack& t = index[i];
        auto it = groupOf.constFind(t.displayAlbum);
        if (it == groupOf.cend()) {
            it = groupOf.insert(t.displayAlbum, qsizetype(groups.size()));
            groups.push_back(Group{i, {}});
        }
        groups[*it].tracks.append(t.track);
    }

    const auto sortField = [sort](const IndexedTrack& t) -> const QCollatorSortKey& {
        return sort == AlbumSort::artist ? t.artistKey : t.albumKey;
    };
    std::vector<qsizetype> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype ga, qsizetype gb) {
        const IndexedTrack& a = index[groups[ga].first];
        const IndexedTrack& b = index[groups[gb].first];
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

    QList<Album> albums;
    albums.reserve(qsizetype(groups.size()));
    for (qsizetype g : order) {
        const IndexedTrack& first = index[groups[g].first];
        albums.append(Album{first.displayAlbum, std::move(groups[g].tracks)});
    }
    return albums;
}

} // namespace lyrio
