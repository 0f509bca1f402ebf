#pragma once

#include "model/albumid.h"

#include <QList>
#include <QString>

#include <optional>

namespace lyrio {

// Key of the track list. Stored texts double as persisted values and labels.
enum class TrackSort { title, artist, album };

[[nodiscard]] QString storedText(TrackSort sort);
[[nodiscard]] std::optional<TrackSort> trackSortFromText(const QString& text);
[[nodiscard]] const QList<TrackSort>& allTrackSorts();

// Key of the album order.
enum class AlbumSort { title, artist };

[[nodiscard]] QString storedText(AlbumSort sort);
[[nodiscard]] std::optional<AlbumSort> albumSortFromText(const QString& text);
[[nodiscard]] const QList<AlbumSort>& allAlbumSorts();
// The text an album is sorted by under this key.
[[nodiscard]] const QString& key(AlbumSort sort, const AlbumID& id);

} // namespace lyrio
