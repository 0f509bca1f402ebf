#pragma once

#include "cdimport/discrows.h"
#include "model/albumid.h"
#include "model/cdtrackmetadata.h"
#include "online/catalogrecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

// The names of a disc: how catalogue releases fill the rows, and what the
// dialog hands to the import. Pure functions of their arguments.

// The first track list among the release's media (in order, media without a
// list skipped) with exactly `count` entries; none without media or match.
[[nodiscard]] std::optional<QList<CatalogRecording>> trackListOfLength(const CatalogRelease& release,
                                                                       qsizetype count);

// The disc number of that track list: its medium's place among the
// release's media, from 1; none when the release has fewer than two media or
// no such list.
[[nodiscard]] std::optional<int> discOfTrackList(const CatalogRelease& release, qsizetype count);

// A release's item in the "Matching Releases" menu: its title, " · " and the
// first 8 characters of its identifier.
[[nodiscard]] QString releaseChoiceLabel(const CatalogRelease& release);

// What the dialog hands to the import.
struct DiscSubmission {
    QList<QUrl> urls;                       // the included rows' files, in row order
    QHash<QUrl, CDTrackMetadata> disc;      // each of those files' names
    AlbumID album;                          // artist name and album name stored
};

// The submission of the included rows: artist = `artist` trimmed, or
// "Unknown Artist"; album = `effectiveAlbum`, or "Audio CD"; each title
// trimmed, or "Track " + number; every track on `disc` when given.
[[nodiscard]] DiscSubmission discSubmission(const QList<DiscRow>& rows, const QString& artist,
                                            const QString& effectiveAlbum, std::optional<int> disc = std::nullopt);

} // namespace lyrio
