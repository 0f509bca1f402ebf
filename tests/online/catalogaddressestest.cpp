/*
 * Checks the pure functions that build catalogue addresses: escaping names for the search syntax,
 * composing the release search query, accepting only plain UUID text as an identifier, and
 * building search, lookup and cover URLs from a base address that must be http or https. It also
 * checks the default catalogue settings and the user agent text built from a stored contact. None
 * of these tests need a network or a server.
 */
#include "online/catalogaddresses.h"
#include "platform/memorysettingsstore.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace lyrio {
namespace {

TEST(CatalogQuery, EscapesBackslashesThenQuotes)
{
    // Each row pairs a name with its escaped form. Only the backslash and the double quote change;
    // other punctuation and non-ASCII letters pass through unchanged.
    const struct {
        QString name;
        QString escaped;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \\\"hi\\\"")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
        // backslash + quote: the backslash doubles, then the quote gets one
        {QStringLiteral("x\\\"y"), QStringLiteral("x\\\\\\\"y")},
        {QStringLiteral("AC/DC: ä*?"), QStringLiteral("AC/DC: ä*?")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeForQuery(c.name), c.escaped) << c.name.toStdString();
}

TEST(CatalogQuery, HasTwoClausesWithoutTrackAndThreeWithIt)
{
    // Each part is escaped and quoted. A track adds an AND recording clause even when its text is
    // empty, while std::nullopt leaves the clause out.
    EXPECT_EQ(releaseSearchQuery(QStringLiteral("Kind of \"Blue\""), QStringLiteral("Miles"), std::nullopt),
              QStringLiteral("release:\"Kind of \\\"Blue\\\"\" AND artist:\"Miles\""));
    // C followed by one backslash becomes C with two backslashes inside the quotes.
    EXPECT_EQ(releaseSearchQuery(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C\\")),
              QStringLiteral("release:\"A\" AND artist:\"B\" AND recording:\"C\\\\\""));
    EXPECT_EQ(releaseSearchQuery(QStringLiteral("A"), QStringLiteral("B"), QString()),
              QStringLiteral("release:\"A\" AND artist:\"B\" AND recording:\"\""));
}

TEST(CatalogQuery, AcceptsOnlyTextualUuids)
{
    // Hex in both lower and upper case is accepted.
    EXPECT_TRUE(isUuidText(QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da")));
    EXPECT_TRUE(isUuidText(QStringLiteral("5B11F4CE-A62D-471E-81FC-A69A8278C7DA")));
    // Braces, missing hyphens, trailing space or newline, a slash and path segments are all
    // refused, which keeps an accepted id from adding path parts to the URLs built from it.
    for (const char* bad : {"abc", "", "{5b11f4ce-a62d-471e-81fc-a69a8278c7da}", "5b11f4cea62d471e81fca69a8278c7da",
                            "5b11f4ce-a62d-471e-81fc-a69a8278c7da ", "5b11f4ce-a62d-471e-81fc-a69a8278c7d/",
                            "../../../etc/passwd-0000-0000-000000000000", "5b11f4ce-a62d-471e-81fc-a69a8278c7da\n"})
        EXPECT_FALSE(isUuidText(QString::fromLatin1(bad))) << bad;
}

TEST(CatalogAddresses, SearchUrlCarriesThreeEncodedParametersInOrder)
{
    // The query holds spaces, quotes, a backslash, & and =, and all of them must be
    // percent-encoded so that none splits the query or stays raw in the URL.
    const QString query = QStringLiteral("release:\"Café \\\"X\\\"\" AND artist:\"A&B=C\"");
    const auto url = releaseSearchUrl(QStringLiteral("https://musicbrainz.org/"), query);
    ASSERT_TRUE(url);
    const QByteArray encoded = url->toEncoded();
    // The parameters are query, fmt=json and limit=12, in that order. The trailing slash of the
    // base does not lead to a doubled slash.
    EXPECT_TRUE(encoded.startsWith("https://musicbrainz.org/ws/2/release?query=")) << encoded.constData();
    EXPECT_TRUE(encoded.endsWith("&fmt=json&limit=12")) << encoded.constData();
    for (const char c : {' ', '"', '\\'})
        EXPECT_FALSE(encoded.contains(c)) << encoded.constData();
    const QUrlQuery items(*url);
    // Decoding the query parameter gives back the exact input.
    EXPECT_EQ(items.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), query);
}

TEST(CatalogAddresses, LookupAndCoverUrls)
{
    const QString id = QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da");
    // A lookup asks for recordings in JSON, and a cover uses the front-500 path under the release.
    EXPECT_EQ(releaseLookupUrl(QStringLiteral("https://musicbrainz.org"), id)->toString(),
              QStringLiteral("https://musicbrainz.org/ws/2/release/") + id + QStringLiteral("?inc=recordings&fmt=json"));
    EXPECT_EQ(frontCoverUrl(QStringLiteral("https://coverartarchive.org"), id)->toString(),
              QStringLiteral("https://coverartarchive.org/release/") + id + QStringLiteral("/front-500"));
    // An invalid id gives no URL.
    EXPECT_FALSE(releaseLookupUrl(QStringLiteral("https://musicbrainz.org"), QStringLiteral("abc")));
    EXPECT_FALSE(frontCoverUrl(QStringLiteral("https://coverartarchive.org"), QStringLiteral("../x")));
}

TEST(CatalogAddresses, RefusesBaseAddressesThatAreNotHttp)
{
    const QString id = QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da");
    // An empty base, a base without a scheme, a scheme other than http or https, a base with its
    // own query, and a base without a host are all refused. A plain http address with a port is
    // accepted.
    for (const char* base : {"", "musicbrainz.org", "file:///etc", "ftp://example.org", "data:,x",
                             "https://example.org/?x=1", "https://"})
        EXPECT_FALSE(releaseLookupUrl(QString::fromLatin1(base), id)) << base;
    EXPECT_TRUE(releaseLookupUrl(QStringLiteral("http://127.0.0.1:8080"), id));
}

TEST(CatalogSettingsTest, DefaultsAndUserAgent)
{
    MemorySettingsStore store;
    CatalogSettings settings = CatalogSettings::read(store);
    // With nothing stored, both service addresses have defaults.
    EXPECT_EQ(settings.musicBrainz, QStringLiteral("https://musicbrainz.org"));
    EXPECT_EQ(settings.coverArtArchive, QStringLiteral("https://coverartarchive.org"));
    EXPECT_TRUE(settings.userAgent().startsWith(QStringLiteral("Lyrio/1.6.1 (Linux music player; ")));

    // CR and LF are removed from the stored contact, so it cannot split the header into a second
    // line. The rest of the text stays as it was.
    store.setText(CatalogSettings::contactKey(), QStringLiteral("me@example.org\r\nX-Injected: 1"));
    settings = CatalogSettings::read(store);
    EXPECT_EQ(settings.userAgent(), QStringLiteral("Lyrio/1.6.1 (Linux music player; me@example.orgX-Injected: 1)"));
}

} // namespace
} // namespace lyrio
