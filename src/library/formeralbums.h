#pragma once

#include "library/names.h"
#include "model/track.h"

#include <QList>

namespace lyrio {

// Albums used to be known by their tracks' artist and album; they are now
// known by their album artist (or "Various Artists" for a compilation), so a
// track whose album artist is not its artist belongs to an album with
// another identity. Album-level names and artwork stored under the former
// identity are carried over to the new one, once. Pure functions.

// A former album identity and the one that replaces it.
struct AlbumMove {
    AlbumID from;
    AlbumID to;

    friend bool operator==(const AlbumMove&, const AlbumMove&) = default;
};

// Moves of the identity by the tags alone (artist and album, to album artist
// and album), one per former identity, in library order.
[[nodiscard]] QList<AlbumMove> formerTagAlbums(const QList<Track>& library);

// The names with each album-level name stored under a former tag identity
// copied to its new identity, unless that has a name already; the first
// track in library order decides when several former identities meet in one
// album. Entries are added, never removed: the former identity may still be
// that of other tracks. Absent when nothing changes.
[[nodiscard]] std::optional<Names> namesWithFormerAlbums(const Names& names, const QList<Track>& library);

// Moves of the displayed identity (the display artist and album names,
// to displayAlbumID), with `names` the overrides after namesWithFormerAlbums,
// one per former identity, in library order. A track whose artist the user
// renamed keeps its identity.
[[nodiscard]] QList<AlbumMove> formerDisplayedAlbums(const Names& names, const QList<Track>& library);

} // namespace lyrio
