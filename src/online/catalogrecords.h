#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace lyrio {

// Records decoded from the catalogue's JSON answers. Members not listed are
// ignored; a missing required member or a value of the wrong JSON type makes
// the whole decoding fail.

// One track entry of a medium.
struct CatalogRecording {
    QString title; // "title", required

    friend bool operator==(const CatalogRecording&, const CatalogRecording&) = default;
};

// One disc of a release.
struct CatalogMedium {
    std::optional<QList<CatalogRecording>> tracks; // "tracks"; absent when missing or null

    friend bool operator==(const CatalogMedium&, const CatalogMedium&) = default;
};

// One release (an edition of an album), identified by its id.
struct CatalogRelease {
    QString id;                                   // "id", required
    QString title;                                // "title", required
    std::optional<QList<CatalogMedium>> media;    // "media"; absent when missing or null

    friend bool operator==(const CatalogRelease&, const CatalogRelease&) = default;
};

// Decode a release lookup answer: one release object. Throws OnlineError
// (decoding) on anything else.
[[nodiscard]] CatalogRelease decodeRelease(const QByteArray& json);
// Decode a search answer: an object whose required "releases" member is a
// list of releases, kept in the service's order. Throws OnlineError
// (decoding) on anything else.
[[nodiscard]] QList<CatalogRelease> decodeSearchResults(const QByteArray& json);

} // namespace lyrio
