/*
 * Turns one CD track's chosen names into album facts and into compact JSON for the names sidecar,
 * and parses that JSON back strictly: a wrong type or a missing member rejects the whole record
 * rather than defaulting a field.
 */
#include "model/cdtrackmetadata.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace lyrio {

namespace {

// A JSON integer: fractions and values outside int are not.
std::optional<int> integer(const QJsonValue& value)
{
    // JSON numbers arrive as doubles: 7.0 reads as 7, while 7.5, 3e10 or the string "7" give none.
    if (!value.isDouble())
        return std::nullopt;
    const double n = value.toDouble();
    if (n != std::floor(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(n);
}

} // namespace

AlbumFacts CDTrackMetadata::albumFacts() const
{
    AlbumFacts facts;
    // Zero or negative values become unknown, keeping the facts' from-1 rule; fromJson itself
    // accepts any integer.
    if (number > 0)
        facts.number = number;
    if (disc && *disc > 0)
        facts.disc = disc;
    return facts;
}

QByteArray CDTrackMetadata::toJson() const
{
    QJsonObject object{
        {QStringLiteral("number"), number},
        {QStringLiteral("title"), title},
        {QStringLiteral("artist"), artist},
        {QStringLiteral("album"), album},
    };
    // Left out when unknown, so a record read back has the same disc as the one written.
    if (disc)
        object.insert(QStringLiteral("disc"), *disc);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CDTrackMetadata> CDTrackMetadata::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue number = object.value(QLatin1String("number"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue artist = object.value(QLatin1String("artist"));
    const QJsonValue album = object.value(QLatin1String("album"));
    const std::optional<int> n = integer(number);
    if (!n || !title.isString() || !artist.isString() || !album.isString())
        return std::nullopt;
    std::optional<int> disc;
    // A disc that is present but not an integer fails the record instead of being dropped.
    if (object.contains(QLatin1String("disc"))) {
        disc = integer(object.value(QLatin1String("disc")));
        if (!disc)
            return std::nullopt;
    }
    return CDTrackMetadata{*n, title.toString(), artist.toString(), album.toString(), disc};
}

} // namespace lyrio
