/*
 * Converts tracks to and from the JSON shapes the dev commands exchange, prints JSON on stdout and
 * reads JSON input files. trackJson writes every key, using null for absent facts and art.
 * trackFromJson reads the same keys back, but without art. Bad input to trackFromJson or
 * readJsonFile is reported as CommandError.
 */
#include "devjson.h"

#include "arguments.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace lyrio::dev {

namespace {

QJsonValue optionalJson(const std::optional<int>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// A positive whole number, or none for null, a missing member or anything
// else.
std::optional<int> positiveNumber(const QJsonValue& value)
{
    // Zero, negatives, non-numbers and missing members all become none. For example, "disc":0
    // gives none and "disc":2 gives 2.
    const int number = value.toInt(0);
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

AlbumFacts albumFactsFromJson(const QJsonObject& object)
{
    AlbumFacts facts;
    const QJsonValue albumArtist = object.value(QLatin1String("albumArtist"));
    // A blank album artist such as "  " counts as absent rather than as a name.
    if (albumArtist.isString() && !albumArtist.toString().trimmed().isEmpty())
        facts.albumArtist = albumArtist.toString();
    facts.disc = positiveNumber(object.value(QLatin1String("disc")));
    facts.number = positiveNumber(object.value(QLatin1String("track")));
    facts.year = positiveNumber(object.value(QLatin1String("year")));
    // Only an explicit true sets compilation; false, null or a missing member leave it off.
    facts.compilation = object.value(QLatin1String("compilation")).toBool(false);
    return facts;
}

} // namespace

QJsonObject trackJson(const Track& track)
{
    const ArtworkRef& art = track.art();
    const AlbumFacts& facts = track.facts();
    // Compilation prints as true or null and never as false, matching how albumFactsFromJson reads
    // it back.
    return QJsonObject{
        {QStringLiteral("url"), track.url().toString()},
        {QStringLiteral("path"), track.path()},
        {QStringLiteral("title"), track.title()},
        {QStringLiteral("artist"), track.artist()},
        {QStringLiteral("album"), track.album()},
        {QStringLiteral("albumArtist"), facts.albumArtist ? QJsonValue(*facts.albumArtist) : QJsonValue()},
        {QStringLiteral("disc"), optionalJson(facts.disc)},
        {QStringLiteral("track"), optionalJson(facts.number)},
        {QStringLiteral("year"), optionalJson(facts.year)},
        {QStringLiteral("compilation"), facts.compilation ? QJsonValue(true) : QJsonValue()},
        {QStringLiteral("duration"), track.duration()},
        {QStringLiteral("artBytes"), art ? QJsonValue(double(art->size())) : QJsonValue()},
        {QStringLiteral("artSha256"), art ? QJsonValue(art->sha256Hex()) : QJsonValue()},
    };
}

Track trackFromJson(const QJsonObject& object)
{
    const QString path = object.value(QLatin1String("path")).toString();
    const QUrl url = path.isEmpty() ? QUrl(object.value(QLatin1String("url")).toString()) : QUrl::fromLocalFile(path);
    if (!url.isLocalFile())
        throw CommandError(QStringLiteral("a track needs a \"path\" or a file \"url\""));
    // A missing title becomes an empty string, while a missing artist or album takes the
    // unknownArtist or unknownAlbum placeholder. Art is always null.
    return Track(url, object.value(QLatin1String("title")).toString(),
                 object.value(QLatin1String("artist")).toString(unknownArtist),
                 object.value(QLatin1String("album")).toString(unknownAlbum),
                 object.value(QLatin1String("duration")).toDouble(), nullptr, albumFactsFromJson(object));
}

QJsonValue optionalTrackJson(const std::optional<Track>& track)
{
    return track ? QJsonValue(trackJson(*track)) : QJsonValue();
}

void print(const QJsonValue& value)
{
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else // a bare scalar: wrap and strip the brackets
        text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    // The flush makes each line appear at once, even when stdout is a pipe.
    std::fflush(stdout);
}

QJsonValue readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw CommandError(QStringLiteral("%1 is not JSON: %2").arg(path, error.errorString()));
    // Anything that is not an array is returned as the document's object.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace lyrio::dev
