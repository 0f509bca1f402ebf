#pragma once

#include "library/names.h"
#include "library/searchcorpus.h"
#include "library/searchquery.h"
#include "model/album.h"
#include "model/sortkeys.h"
#include "model/track.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>

#include <memory>
#include <vector>

namespace lyrio {

// One library track with the texts it sorts, groups and matches by, and
// their collation keys, computed once when the track is indexed.
struct IndexedTrack {
    Track track;
    QString path;
    QString title;
    QString artist;
    QString album;
    QString albumArtist; // of the displayed album
    AlbumID displayAlbum; // albumArtist and album
    QCollatorSortKey titleKey;
    QCollatorSortKey artistKey;
    QCollatorSortKey albumKey;
    QCollatorSortKey albumArtistKey;
};

// The library's tracks in library order, ready for sorting, searching and
// grouping, and kept up to date by small steps: a change costs in
// proportion to the tracks it touches, and leaves the index equal to one
// built afresh. Positions below are positions in the library (and in
// tracks()). Main thread only; only a build uses other threads.
class TrackIndex {
public:
    // A displayed album: its tracks share a displayAlbumID. Its identity and
    // keys are those of its first track in library order; an album whose
    // tracks all left stays, empty, to be reused when one comes back.
    struct AlbumGroup {
        int size = 0;
        int first = -1; // position of the first track; negative when empty
    };

    // Indexes the whole library; runs on all cores.
    [[nodiscard]] static TrackIndex build(const QList<Track>& library, const Names& names, const QLocale& locale);

    // Tracks about to be appended, indexed ahead on another thread with the
    // display names and the locale of the moment, and put in the order of a
    // sort key. append() takes these entries while they still fit (the same
    // tracks, names and locale) rather than index the tracks itself.
    class Prepared {
    public:
        Prepared() = default;
        // Positions within the prepared tracks in the order of the sort key;
        // empty when they were put in the order of another key.
        [[nodiscard]] std::vector<int> orderBy(TrackSort sort) const;

    private:
        friend class TrackIndex;
        struct Entries;
        std::shared_ptr<const Entries> m_entries;
    };
    // Any thread.
    [[nodiscard]] static Prepared prepare(
        const QList<Track>& tracks, const Names& names, const QLocale& locale, TrackSort sort);

    [[nodiscard]] const IndexedTrack& at(int position) const { return *m_tracks[position]; }
    [[nodiscard]] int size() const { return int(m_tracks.size()); }
    [[nodiscard]] const std::vector<AlbumGroup>& albumGroups() const { return m_groups; }
    // The group number of the displayed album of the track at `position`.
    [[nodiscard]] int groupAt(int position) const { return m_groupAt[position]; }
    // The first track of a non-empty group.
    [[nodiscard]] const IndexedTrack& albumOf(int group) const { return at(m_groups[group].first); }
    [[nodiscard]] const SearchCorpus& corpus() const { return m_corpus; }

    // Each change answers the album groups whose tracks, first track or
    // emptiness may have changed.

    // Indexes tracks appended to the library, taking what `prepared` holds
    // for them when it fits.
    std::vector<int> append(const QList<Track>& tracks, const Names& names, const Prepared& prepared = {});

    // Tracks leave: the track at p moves to newPosition[p], or leaves when
    // that is negative; the order of the rest is kept.
    std::vector<int> renumber(const std::vector<int>& newPosition);
    // Indexes the tracks at the given positions again, with new names.
    std::vector<int> refresh(const std::vector<int>& positions, const Names& names);

    // Positions of the tracks with any of the given paths, ascending.
    [[nodiscard]] std::vector<int> positionsOfPaths(const QSet<QString>& paths) const;
    // Positions of the tracks displayed in any of the given albums, ascending.
    [[nodiscard]] std::vector<int> positionsInAlbums(const QSet<AlbumID>& albums) const;

private:
    struct Indexed {
        IndexedTrack track;
        QString searchText;
        size_t pathHash;
    };
    [[nodiscard]] static std::vector<Indexed> indexedHere(
        const Track* tracks, qsizetype count, const Names& names, const QCollator& collator);
    [[nodiscard]] std::vector<Indexed> indexed(const Track* tracks, qsizetype count, const Names& names) const;
    [[nodiscard]] bool fits(const Prepared& prepared, const QList<Track>& tracks, const Names& names) const;
    void place(int position, Indexed entry, std::vector<int>& touched);
    void leaveGroup(int position, std::vector<int>& touched);
    void findFirstTracks(const std::vector<int>& groups);

    QLocale m_locale;
    QCollator m_collator; // for the main thread's small updates
    // Each record on its own: appending never moves the others, and a
    // removal closes up pointers rather than records.
    std::vector<std::unique_ptr<IndexedTrack>> m_tracks;
    // By position, apart from the large records, so that passes over the
    // whole library touch little memory: qHash of the path, and the group.
    std::vector<size_t> m_pathHash;
    std::vector<int> m_groupAt;
    std::vector<AlbumGroup> m_groups;
    QHash<AlbumID, int> m_groupOf;
    SearchCorpus m_corpus;
};

// The track order of the given key: the key field, then title, artist,
// album, then the path in plain text order.
[[nodiscard]] bool trackLess(const IndexedTrack& a, const IndexedTrack& b, TrackSort sort);

// Positions sorted by the track order of the given key.
[[nodiscard]] std::vector<int> sortTrackIndex(const TrackIndex& index, TrackSort sort);
// Brings a sorted order up to date: drops positions that left or changed
// (newPosition negative, or `changed` set), renumbers the rest, then merges
// in `added` (positions after renumbering). Costs one pass over the order
// plus a sort (none when `added` comes sorted) and a binary search per added
// position.
void updateTrackOrder(std::vector<int>& order, const TrackIndex& index, TrackSort sort,
                      const std::vector<int>* newPosition, std::vector<int> added);

// Positions among `candidates` whose track matches the query, in the order
// of `candidates`. Many candidates are the fast case: one scan of the
// corpus per needle of the query.
[[nodiscard]] std::vector<int> filterTrackIndex(const TrackIndex& index, const std::vector<int>& candidates,
                                                const SearchQuery& query);

// The non-empty album groups, sorted by the album order of the given key.
[[nodiscard]] std::vector<int> sortAlbumGroups(const TrackIndex& index, AlbumSort sort);
// Brings a sorted album order up to date after a change that touched the
// given groups.
void updateAlbumOrder(std::vector<int>& order, const TrackIndex& index, AlbumSort sort,
                      const std::vector<int>& touched);

// The visible tracks grouped by displayed album, in the given album order,
// each album's tracks in album order; albums without a visible track are
// left out.
[[nodiscard]] QList<Album> groupAlbums(const TrackIndex& index, const QList<int>& visible,
                                       const std::vector<int>& albumOrder);

} // namespace lyrio
