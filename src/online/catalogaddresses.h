#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

class SettingsStore;

// The catalogue's settings: the two service base addresses and the contact
// part of the User-Agent, with their keys and defaults. Main thread only.
struct CatalogSettings {
    QString musicBrainz;
    QString coverArtArchive;
    QString contact;

    static QString musicBrainzKey() { return QStringLiteral("musicBrainzBaseAddress"); }
    static QString coverArtArchiveKey() { return QStringLiteral("coverArtArchiveBaseAddress"); }
    static QString contactKey() { return QStringLiteral("catalogContact"); }

    // The stored values, each falling back to its default.
    [[nodiscard]] static CatalogSettings read(const SettingsStore& store);

    // "Lyrio/<version> (Linux music player; <contact>)", with any control
    // characters of the contact removed so it cannot break the header.
    [[nodiscard]] QString userAgent() const;
};

// Escape a name for the search query language: backslashes doubled, then a
// backslash put before every double quote.
[[nodiscard]] QString escapeForQuery(const QString& text);
// release:"A" AND artist:"B" [AND recording:"C"], every name escaped.
[[nodiscard]] QString releaseSearchQuery(
    const QString& album, const QString& artist, const std::optional<QString>& track);
// Whether a text is a UUID in its textual form: 8-4-4-4-12 hexadecimal
// digits of either case, nothing else.
[[nodiscard]] bool isUuidText(const QString& text);

// The request addresses; absent when the base address is not an http(s)
// address with a host, or an identifier is not a UUID. Query values are
// percent-encoded except for unreserved characters.
[[nodiscard]] std::optional<QUrl> releaseSearchUrl(const QString& base, const QString& query);
[[nodiscard]] std::optional<QUrl> releaseLookupUrl(const QString& base, const QString& id);
// base + "/ws/2/discid/" + id + "?inc=artists+recordings&fmt=json"; absent
// unless `discId` is 28 characters of letters, digits, ".", "_" and "-".
[[nodiscard]] std::optional<QUrl> discLookupUrl(const QString& base, const QString& discId);
[[nodiscard]] std::optional<QUrl> frontCoverUrl(const QString& base, const QString& id);

} // namespace lyrio
