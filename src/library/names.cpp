/*
 * Converts the user's name overrides to and from compact JSON, and maps each NameField to its
 * stored text. Path-keyed tables become JSON objects. The album table, keyed by AlbumID, becomes a
 * flat array that alternates each identity's JSON form with its name. Decoding is all or nothing:
 * a missing or wrongly shaped table, a non-string name or an undecodable identity makes fromJson
 * give no Names at all. Only "trackAlbums" may be missing, and then that table stays absent rather
 * than empty.
 */
#include "library/names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lyrio {

namespace {

// One member per path. The member order follows QHash iteration, which has no fixed order.
QJsonObject pathTable(const QHash<QString, QString>& table)
{
    QJsonObject object;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// One bad member rejects the whole table. For example {"a":"x","b":1} gives nullopt, not a table
// holding only "a".
std::optional<QHash<QString, QString>> readPathTable(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    QHash<QString, QString> table;
    table.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

std::optional<QHash<AlbumID, QString>> readAlbumTable(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // An odd length means an identity without its name. A 3-element array is rejected outright;
    // its last element is not simply dropped.
    if (array.size() % 2 != 0)
        return std::nullopt;
    QHash<AlbumID, QString> table;
    // Steps two at a time: element i is the identity and i+1 its name. A repeated identity keeps
    // the later name, since insert replaces.
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const auto id = AlbumID::fromJson(array.at(i));
        const QJsonValue name = array.at(i + 1);
        if (!id || !name.isString())
            return std::nullopt;
        table.insert(*id, name.toString());
    }
    return table;
}

} // namespace

// The switch covers every enumerator, so falling out of it can only mean a value outside the enum.
QString storedText(NameField field)
{
    switch (field) {
    case NameField::title: return QStringLiteral("Track Name");
    case NameField::artist: return QStringLiteral("Artist Name");
    case NameField::album: return QStringLiteral("Album Name");
    }
    Q_UNREACHABLE();
}

const QList<NameField>& allNameFields()
{
    // Built once on the first call and shared after that. Callers see the fields in the order
    // title, artist, album.
    static const QList<NameField> fields{NameField::title, NameField::artist, NameField::album};
    return fields;
}

QByteArray Names::toJson() const
{
    QJsonArray albumArray;
    for (auto it = albums.cbegin(); it != albums.cend(); ++it) {
        albumArray.append(it.key().toJson());
        albumArray.append(it.value());
    }
    QJsonObject object{
        {QStringLiteral("titles"), pathTable(titles)},
        {QStringLiteral("artists"), pathTable(artists)},
        {QStringLiteral("albums"), albumArray},
    };
    // Written only when present, so an absent table decodes back as absent, which differs from an
    // empty one.
    if (trackAlbums)
        object.insert(QStringLiteral("trackAlbums"), pathTable(*trackAlbums));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Names> Names::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    auto titles = readPathTable(object.value(QLatin1String("titles")));
    auto artists = readPathTable(object.value(QLatin1String("artists")));
    auto albums = readAlbumTable(object.value(QLatin1String("albums")));
    if (!titles || !artists || !albums)
        return std::nullopt;
    // trackAlbums starts absent and is set only when the key is there. A present key with a bad
    // value fails the whole decode.
    Names names{std::move(*titles), std::move(*artists), std::move(*albums), std::nullopt};
    if (object.contains(QLatin1String("trackAlbums"))) {
        names.trackAlbums = readPathTable(object.value(QLatin1String("trackAlbums")));
        if (!names.trackAlbums)
            return std::nullopt;
    }
    return names;
}

} // namespace lyrio
