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
    // Folded title, artist and album joined by a separator no folded query
    // can contain, so one search covers all three fields.
    QString searchText;
};

// The library's tracks in library order, ready for sorting and searching.
// Building is the expensive step; it runs on all cores.
[[nodiscard]] std::vector<IndexedTrack> buildTrackIndex(const QList<Track>& library, const Names& names,
                                                        const QLocale& locale);

// Positions into the index, sorted by the track order of the given key.
[[nodiscard]] std::vector<int> sortTrackIndex(const std::vector<IndexedTrack>& index, TrackSort sort);

// The folded form of a query as searchText() expects it.
[[nodiscard]] QString foldQuery(const QString& query);

// Positions among `candidates` whose track matches the folded query.
[[nodiscard]] std::vector<int> filterTrackIndex(const std::vector<IndexedTrack>& index,
                                                const std::vector<int>& candidates, const QString& foldedQuery);

// The matching tracks grouped by displayed album, albums in album order.
[[nodiscard]] QList<Album> groupAlbums(const std::vector<IndexedTrack>& index, const std::vector<int>& visible,
                                       AlbumSort sort);

} // namespace lyrio
