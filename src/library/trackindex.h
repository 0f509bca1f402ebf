#pragma once

#include "library/names.h"
#include "model/album.h"
#include "model/sortkeys.h"
#include "model/track.h"

#include <QCollatorSortKey>
#include <QLocale>

#include <vector>

namespace lyrio {

// One library track with the texts it sorts, groups and matches by, and
// their collation keys and folded search form, computed once per build.
struct IndexedTrack {
    Track track;
    QString path;
    QString title;
    QString artist;
    QString album;
    AlbumID displayAlbum;
    QCollatorSortKey titleKey;
    QCollatorSortKey artistKey;
    QCollatorSortKey albumKey;
    int albumGroup = 0; // the displayed album's group number in the index
};

// The library's tracks in library order, ready for sorting, searching and
// grouping. Positions below are positions in `tracks`.
struct TrackIndex {
    std::vector<IndexedTrack> tracks;
    // Per displayed album (by group number): the position of its first track.
    std::vector<int> albumFirstTrack;
    // Every track's folded title, artist and album, joined by separators no
    // folded query contains, in library order: one scan searches them all.
    QString searchCorpus;
    // Where each track's text starts in searchCorpus, plus the end.
    std::vector<qsizetype> searchStart;

    [[nodiscard]] QStringView searchText(int position) const
    {
        return QStringView(searchCorpus).sliced(searchStart[position],
                                                searchStart[position + 1] - searchStart[position]);
    }
};

// Building is the expensive step; it runs on all cores.
[[nodiscard]] TrackIndex buildTrackIndex(const QList<Track>& library, const Names& names, const QLocale& locale);

// Positions sorted by the track order of the given key.
[[nodiscard]] std::vector<int> sortTrackIndex(const TrackIndex& index, TrackSort sort);

// The folded form of a query as the search expects it.
[[nodiscard]] QString foldQuery(const QString& query);

// Positions among `candidates` whose track matches the folded query, in
// the order of `candidates`. `candidates` covering the whole index is the
// fast case: one scan of the corpus.
[[nodiscard]] std::vector<int> filterTrackIndex(const TrackIndex& index, const std::vector<int>& candidates,
                                                const QString& foldedQuery);

// Every album group number, sorted by the album order of the given key.
[[nodiscard]] std::vector<int> sortAlbumGroups(const TrackIndex& index, AlbumSort sort);

// The visible tracks grouped by displayed album, in the given album order;
// albums without a visible track are left out.
[[nodiscard]] QList<Album> groupAlbums(const TrackIndex& index, const QList<int>& visible,
                                       const std::vector<int>& albumOrder);

} // namespace lyrio
