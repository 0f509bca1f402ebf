/*
 * Builds the catalogue and cover service request addresses and the search query text, and reads
 * the catalogue settings. Each public URL builder first passes the base address through
 * usableBase, which trims trailing slashes and accepts only http or https with a host and no query
 * or fragment. It then checks the identifier's shape, appends a fixed path and query, and parses
 * the joined text strictly with urlFrom. Any failed step yields an empty optional, never a partial
 * address. Names are escaped and quoted into the query text, and the whole query is then
 * percent-encoded as one value.
 */
#include "online/catalogaddresses.h"

#include "platform/settingsstore.h"

#include <QRegularExpression>

#include <algorithm>

namespace lyrio {

namespace {

QString quoted(const QString& text)
{
    // Escaping comes first so a quote inside the name cannot close the quoted field: the name a"b
    // becomes "a\"b".
    return QStringLiteral("\"") + escapeForQuery(text) + QStringLiteral("\"");
}

// The base address without trailing slashes; absent unless it is an http or
// https address with a host and no query or fragment. Other schemes (file:,
// data:) would let a setting read local data through the network layer.
std::optional<QString> usableBase(const QString& base)
{
    QString trimmed = base.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return trimmed;
}

std::optional<QUrl> urlFrom(const QString& text)
{
    // StrictMode makes stray characters an invalid address instead of a silently corrected one, so
    // a malformed joined address is refused.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString encodedQueryValue(const QString& value)
{
    // Characters outside the unreserved set are encoded, so spaces, & and + in the query cannot
    // split it: a b&c becomes a%20b%26c.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

CatalogSettings CatalogSettings::read(const SettingsStore& store)
{
    // value_or applies only when store.text answers no value; any text it does answer is kept
    // unchanged, and the URL builders refuse it later if it is not a usable base.
    return CatalogSettings {
        store.text(musicBrainzKey()).value_or(QStringLiteral("https://musicbrainz.org")),
        store.text(coverArtArchiveKey()).value_or(QStringLiteral("https://coverartarchive.org")),
        store.text(contactKey()).value_or(QStringLiteral("contact not set")),
    };
}

QString CatalogSettings::userAgent() const
{
    QString cleanContact;
    for (const QChar c : contact) {
        // Dropping Other_Control characters removes CR and LF, so a contact such as a\r\nb cannot
        // start a new header line; all other characters are kept.
        if (c.category() != QChar::Other_Control)
            cleanContact.append(c);
    }
    return QStringLiteral("Lyrio/" LYRIO_VERSION " (Linux music player; ") + cleanContact + QStringLiteral(")");
}

QString escapeForQuery(const QString& text)
{
    QString escaped = text;
    // Backslashes must be doubled before quotes are escaped: in the reverse order the backslash
    // put before a quote would itself be doubled, turning " into \\" and closing the field.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return escaped;
}

QString releaseSearchQuery(const QString& album, const QString& artist, const std::optional<QString>& track)
{
    QString query = QStringLiteral("release:") + quoted(album) + QStringLiteral(" AND artist:") + quoted(artist);
    if (track)
        query += QStringLiteral(" AND recording:") + quoted(*track);
    return query;
}

bool isUuidText(const QString& text)
{
    // Static so the pattern is built once; \A and \z anchor the whole text, so surrounding spaces
    // or a trailing newline fail the match.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return pattern.match(text).hasMatch();
}

std::optional<QUrl> releaseSearchUrl(const QString& base, const QString& query)
{
    const auto usable = usableBase(base);
    if (!usable)
        return std::nullopt;
    return urlFrom(*usable + QStringLiteral("/ws/2/release?query=") + encodedQueryValue(query)
        + QStringLiteral("&fmt=json&limit=12"));
}

std::optional<QUrl> releaseLookupUrl(const QString& base, const QString& id)
{
    const auto usable = usableBase(base);
    if (!usable || !isUuidText(id))
        return std::nullopt;
    return urlFrom(*usable + QStringLiteral("/ws/2/release/") + id + QStringLiteral("?inc=recordings&fmt=json"));
}

std::optional<QUrl> discLookupUrl(const QString& base, const QString& discId)
{
    const auto usable = usableBase(base);
    // Checks length and characters only: any 28-character text of letters, digits, ".", "_" and
    // "-" passes, so the identifier cannot carry "/", "?" or "#" into the address.
    const bool wellFormed = discId.size() == 28 && std::all_of(discId.begin(), discId.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_')
            || c == QLatin1Char('-');
    });
    if (!usable || !wellFormed)
        return std::nullopt;
    return urlFrom(*usable + QStringLiteral("/ws/2/discid/") + discId
                   + QStringLiteral("?inc=artists+recordings&fmt=json"));
}

std::optional<QUrl> frontCoverUrl(const QString& base, const QString& id)
{
    const auto usable = usableBase(base);
    if (!usable || !isUuidText(id))
        return std::nullopt;
    return urlFrom(*usable + QStringLiteral("/release/") + id + QStringLiteral("/front-500"));
}

} // namespace lyrio
