/*
 * Decodes the catalogue's JSON answers into CatalogRelease values, throwing OnlineError of kind
 * decoding on the first problem. documentObject parses the bytes and requires a top-level object.
 * releaseFrom, mediumFrom and recordingFrom then walk release, media and tracks, each requiring an
 * object. Mandatory strings go through requiredText, and lists that may be missing or null go
 * through optionalList. Decoding is all or nothing: one bad track anywhere throws, and no partial
 * release is returned.
 */
#include "online/catalogrecords.h"

#include "online/onlineerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lyrio {

namespace {

[[noreturn]] void fail(const QString& detail)
{
    // The detail is appended in parentheses to the standard decoding sentence, e.g. (“title” is
    // missing), so only the cause differs between failures.
    throw OnlineError(OnlineError::decoding,
                      QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (")
                          + detail + QStringLiteral(")"));
}

QJsonObject objectOf(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        fail(what + QStringLiteral(" is not an object"));
    return value.toObject();
}

QString requiredText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // Absent and wrong type are told apart: a missing key reports missing, while null, a number or
    // an object reports not a text.
    if (value.isUndefined())
        fail(QStringLiteral("“%1” is missing").arg(key));
    if (!value.isString())
        fail(QStringLiteral("“%1” is not a text").arg(key));
    return value.toString();
}

// A list member that may be missing or null; every element must decode.
template <typename Element, typename Decode>
std::optional<QList<Element>> optionalList(const QJsonObject& object, const QString& key, Decode decode)
{
    const QJsonValue value = object.value(key);
    // Null is treated like absence here, unlike requiredText, where null counts as a wrong type.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray())
        fail(QStringLiteral("“%1” is not a list").arg(key));
    const QJsonArray array = value.toArray();
    QList<Element> list;
    list.reserve(array.size());
    // decode throws on the first bad element, abandoning the partly built list.
    for (const QJsonValue& element : array)
        list.append(decode(element));
    return list;
}

CatalogRecording recordingFrom(const QJsonValue& value)
{
    const QJsonObject object = objectOf(value, QStringLiteral("a track"));
    return CatalogRecording{requiredText(object, QStringLiteral("title"))};
}

CatalogMedium mediumFrom(const QJsonValue& value)
{
    const QJsonObject object = objectOf(value, QStringLiteral("a medium"));
    return CatalogMedium{optionalList<CatalogRecording>(object, QStringLiteral("tracks"), recordingFrom)};
}

CatalogRelease releaseFrom(const QJsonValue& value)
{
    const QJsonObject object = objectOf(value, QStringLiteral("a release"));
    return CatalogRelease{requiredText(object, QStringLiteral("id")), requiredText(object, QStringLiteral("title")),
                          optionalList<CatalogMedium>(object, QStringLiteral("media"), mediumFrom)};
}

QJsonObject documentObject(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // The parser's own message becomes the detail, so truncated or malformed bytes fail as
    // decoding errors instead of decoding to an empty result.
    if (error.error != QJsonParseError::NoError)
        fail(error.errorString());
    if (!document.isObject())
        fail(QStringLiteral("the answer is not an object"));
    return document.object();
}

} // namespace

CatalogRelease decodeRelease(const QByteArray& json)
{
    return releaseFrom(documentObject(json));
}

QList<CatalogRelease> decodeSearchResults(const QByteArray& json)
{
    const QJsonObject object = documentObject(json);
    const QJsonValue releases = object.value(QStringLiteral("releases"));
    // Unlike media and tracks, releases has no optional form: missing or null fails, while an
    // empty list decodes to no results.
    if (releases.isUndefined())
        fail(QStringLiteral("“releases” is missing"));
    if (!releases.isArray())
        fail(QStringLiteral("“releases” is not a list"));
    QList<CatalogRelease> list;
    for (const QJsonValue& element : releases.toArray())
        list.append(releaseFrom(element));
    return list;
}

} // namespace lyrio
