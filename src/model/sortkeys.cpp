/*
 * Maps the track and album sort keys to their stored texts and back, and picks the album identity
 * text that each album key sorts by.
 */
#include "model/sortkeys.h"

namespace lyrio {

namespace {

// Shared by both key types; the storedText overload for Enum is chosen at each instantiation, and
// the first case whose text matches wins.
template <typename Enum>
std::optional<Enum> fromText(const QList<Enum>& cases, const QString& text)
{
    for (Enum c : cases) {
        if (storedText(c) == text)
            return c;
    }
    return std::nullopt;
}

} // namespace

QString storedText(TrackSort sort)
{
    switch (sort) {
    case TrackSort::title: return QStringLiteral("Name");
    case TrackSort::artist: return QStringLiteral("Artist");
    case TrackSort::album: return QStringLiteral("Album");
    }
    Q_UNREACHABLE();
}

std::optional<TrackSort> trackSortFromText(const QString& text)
{
    return fromText(allTrackSorts(), text);
}

const QList<TrackSort>& allTrackSorts()
{
    static const QList<TrackSort> cases{TrackSort::title, TrackSort::artist, TrackSort::album};
    return cases;
}

QString storedText(AlbumSort sort)
{
    switch (sort) {
    case AlbumSort::title: return QStringLiteral("Album Name");
    // Shares its text with TrackSort::artist; each lookup searches only its own list.
    case AlbumSort::artist: return QStringLiteral("Artist");
    }
    Q_UNREACHABLE();
}

std::optional<AlbumSort> albumSortFromText(const QString& text)
{
    return fromText(allAlbumSorts(), text);
}

const QList<AlbumSort>& allAlbumSorts()
{
    static const QList<AlbumSort> cases{AlbumSort::title, AlbumSort::artist};
    return cases;
}

const QString& key(AlbumSort sort, const AlbumID& id)
{
    // Returns a reference into id, valid only while id lives.
    return sort == AlbumSort::artist ? id.artist() : id.name();
}

} // namespace lyrio
