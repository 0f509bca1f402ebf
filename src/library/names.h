#pragma once

#include "model/albumid.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace lyrio {

// Which name of a track is meant; the stored text doubles as its label.
enum class NameField { title, artist, album };

[[nodiscard]] QString storedText(NameField field);
[[nodiscard]] const QList<NameField>& allNameFields();

// The user's display-name overrides, keyed by track path.
struct Names {
    QHash<QString, QString> titles;
    QHash<QString, QString> artists;
    // Album-level overrides: only ever read from stored data and saved back.
    QHash<AlbumID, QString> albums;
    // Per-track album overrides; absent until the first album rename.
    std::optional<QHash<QString, QString>> trackAlbums;

    // The stored JSON form ("albums" alternates identity and name).
    [[nodiscard]] QByteArray toJson() const;
    // Absent when the data does not decode in full.
    [[nodiscard]] static std::optional<Names> fromJson(const QByteArray& json);

    friend bool operator==(const Names&, const Names&) = default;
};

} // namespace lyrio

namespace lyrio {

class Track;

// The name shown for a track's field, with the overrides applied.
[[nodiscard]] QString displayName(const Names& names, NameField field, const Track& track);
// An album's display name before per-track overrides.
[[nodiscard]] QString albumDisplayName(const Names& names, const AlbumID& id);
// The artist of the album a track is displayed in: the user's artist for
// the track when they renamed it, else its album artist by the tags.
[[nodiscard]] QString displayAlbumArtist(const Names& names, const Track& track);
// The album identity a track is displayed and grouped under: its display
// album artist and its display album.
[[nodiscard]] AlbumID displayAlbumID(const Names& names, const Track& track);

// The overrides after renaming a field of the given tracks; absent when the
// trimmed name is blank (nothing changes). Album renames without
// individualAlbums extend to every library track of the same displayed album.
[[nodiscard]] std::optional<Names> renamed(const Names& names, NameField field, const QList<Track>& tracks,
                                           const QString& newName, bool individualAlbums,
                                           const QList<Track>& library);
// The same for an album rename whose tracks the caller extended already, or
// any other field: every target gets the trimmed name.
[[nodiscard]] std::optional<Names> renamedTargets(const Names& names, NameField field, const QList<Track>& targets,
                                                  const QString& newName);

// The paths of the tracks whose overrides differ between two sets of
// names; absent when the album-level table differs, which may change the
// names of any track.
[[nodiscard]] std::optional<QSet<QString>> pathsWithOtherNames(const Names& before, const Names& after);

} // namespace lyrio
