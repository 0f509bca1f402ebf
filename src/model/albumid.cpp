/*
 * Builds album identities that keep the given texts for display and NFC forms for equality and
 * hashing, and converts them to and from a two-member JSON object.
 */
#include "model/albumid.h"

#include <QJsonValue>

namespace lyrio {

AlbumID::AlbumID(const QString& artist, const QString& name)
    : m_artist(artist)
    , m_name(name)
    , m_artistKey(artist.normalized(QString::NormalizationForm_C))
    , m_nameKey(name.normalized(QString::NormalizationForm_C))
{
}

QJsonObject AlbumID::toJson() const
{
    return QJsonObject{{QStringLiteral("artist"), m_artist}, {QStringLiteral("name"), m_name}};
}

std::optional<AlbumID> AlbumID::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue artist = object.value(QLatin1String("artist"));
    const QJsonValue name = object.value(QLatin1String("name"));
    // toObject() gives an empty object for a non-object value, whose members then read as
    // undefined.
    if (!value.isObject() || !artist.isString() || !name.isString())
        return std::nullopt;
    return AlbumID(artist.toString(), name.toString());
}

} // namespace lyrio
