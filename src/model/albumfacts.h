#pragma once

#include <QString>

#include <optional>

namespace lyrio {

// The album artist a compilation flag stands for when the tags name none.
inline const QString variousArtists = QStringLiteral("Various Artists");

// What a file's tags say about the album it belongs to and its place on it.
// Every part may be unknown; a track without any of them is listed, grouped
// and ordered as one whose tags never had them.
struct AlbumFacts {
    std::optional<QString> albumArtist; // as written; never blank
    std::optional<int> disc; // from 1
    std::optional<int> number; // the track's number on its disc, from 1
    std::optional<int> year;
    bool compilation = false;

    friend bool operator==(const AlbumFacts&, const AlbumFacts&) = default;
};

// The positive number a disc or track text starts with ("07/12" → 7,
// "2" → 2); none for text without one, or for zero.
[[nodiscard]] std::optional<int> leadingNumber(const QString& text);
// The year a date text starts with ("1959", "1959-08-17"); none otherwise.
[[nodiscard]] std::optional<int> leadingYear(const QString& text);
// Whether a compilation flag's text sets it ("1", "true"; any case).
[[nodiscard]] bool flagIsSet(const QString& text);

} // namespace lyrio
