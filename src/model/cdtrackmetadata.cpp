#include "model/cdtrackmetadata.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace lyrio {

QByteArray CDTrackMetadata::toJson() const
{
    const QJsonObject object{
        {QStringLiteral("number"), number},
        {QStringLiteral("title"), title},
        {QStringLiteral("artist"), artist},
        {QStringLiteral("album"), album},
    };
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
    if (!number.isDouble() || !title.isString() || !artist.isString() || !album.isString())
        return std::nullopt;
    // A JSON integer: reject fractions and values outside int.
    const double n = number.toDouble();
    if (n != std::floor(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return CDTrackMetadata{static_cast<int>(n), title.toString(), artist.toString(), album.toString()};
}

} // namespace lyrio
