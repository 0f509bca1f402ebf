#include "library/formeralbums.h"

#include <QSet>

namespace lyrio {

namespace {

// One move per former identity, the first in library order, leaving out
// tracks whose identity stays.
template <typename Move>
QList<AlbumMove> movesOf(const QList<Track>& library, Move move)
{
    QList<AlbumMove> moves;
    QSet<AlbumID> seen;
    for (const Track& track : library) {
        const AlbumMove m = move(track);
        if (m.from == m.to || seen.contains(m.from))
            continue;
        seen.insert(m.from);
        moves.append(m);
    }
    return moves;
}

} // namespace

QList<AlbumMove> formerTagAlbums(const QList<Track>& library)
{
    return movesOf(library, [](const Track& track) {
        return AlbumMove{AlbumID(track.artist(), track.album()), track.albumID()};
    });
}

std::optional<Names> namesWithFormerAlbums(const Names& names, const QList<Track>& library)
{
    if (names.albums.isEmpty())
        return std::nullopt;
    Names result = names;
    bool changed = false;
    for (const AlbumMove& move : formerTagAlbums(library)) {
        const auto name = names.albums.constFind(move.from);
        if (name == names.albums.cend() || result.albums.contains(move.to))
            continue;
        result.albums.insert(move.to, *name);
        changed = true;
    }
    return changed ? std::optional<Names>(std::move(result)) : std::nullopt;
}

QList<AlbumMove> formerDisplayedAlbums(const Names& names, const QList<Track>& library)
{
    return movesOf(library, [&names](const Track& track) {
        const QString artist = displayName(names, NameField::artist, track);
        // The album name as it was shown: per-track names first, then the
        // album-level name stored under the former identity.
        QString album = track.album();
        if (names.trackAlbums && names.trackAlbums->contains(track.path()))
            album = names.trackAlbums->value(track.path());
        else
            album = names.albums.value(AlbumID(track.artist(), track.album()), album);
        return AlbumMove{AlbumID(artist, album), displayAlbumID(names, track)};
    });
}

} // namespace lyrio
