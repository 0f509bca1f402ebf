// lyrio-dev list --settings FILE --tracks FILE.json [--sort S] [--album-sort S]
//                [--query Q] [--rename FIELD PATH NAME]...
// Prints {"tracks":[track… plus displayTitle, displayArtist, displayAlbum],
//         "albums":[{"artist","name","tracks":[path…],"numbers":[text…]}]}.
#include "arguments.h"
#include "devjson.h"

#include "library/player.h"
#include "model/albumorder.h"
#include "platform/qsettingsstore.h"

#include <QJsonArray>

namespace lyrio::dev {

namespace {

// One --rename request; requests are applied in command-line order, after sort, album sort and
// query are set.
struct Rename {
    NameField field;
    QString path;
    QString name;
};

// Accepts either the name at the same index in caseNames or the case's stored text, so caseNames
// must follow the order of cases. For example, "artist" matches the second case. Text that matches
// nothing throws a CommandError naming what.
template <typename Enum>
Enum parseCase(const QString& text, const QList<Enum>& cases, const QStringList& caseNames, const char* what)
{
    for (qsizetype i = 0; i < cases.size(); ++i) {
        if (text == caseNames.at(i) || text == storedText(cases.at(i)))
            return cases.at(i);
    }
    throw CommandError(QStringLiteral("unknown %1: %2").arg(QLatin1String(what), text));
}

NameField parseField(const QString& text)
{
    // Relies on allNameFields() listing title, artist and album in that order.
    return parseCase(text, allNameFields(), {QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album")},
                     "name field");
}

} // namespace

int listCommand(Arguments& arguments)
{
    QString settingsFile;
    QString tracksFile;
    std::optional<TrackSort> sort;
    std::optional<AlbumSort> albumSort;
    std::optional<QString> query;
    QList<Rename> renames;
    // Options come in any order. A repeated single-value option keeps its last value, while
    // --rename accumulates.
    while (!arguments.atEnd()) {
        const QString option = arguments.next();
        if (option == QLatin1String("--settings")) {
            settingsFile = arguments.value(option);
        } else if (option == QLatin1String("--tracks")) {
            tracksFile = arguments.value(option);
        } else if (option == QLatin1String("--sort")) {
            sort = parseCase(arguments.value(option), allTrackSorts(),
                             {QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album")}, "sort");
        } else if (option == QLatin1String("--album-sort")) {
            albumSort = parseCase(arguments.value(option), allAlbumSorts(),
                                  {QStringLiteral("title"), QStringLiteral("artist")}, "album sort");
        } else if (option == QLatin1String("--query")) {
            query = arguments.value(option);
        } else if (option == QLatin1String("--rename")) {
            // --rename takes three values, FIELD, PATH and NAME; each arguments.value call takes
            // the next one. An unknown field fails before PATH is read.
            const NameField field = parseField(arguments.value(option));
            const QString path = arguments.value(option);
            renames.append(Rename{field, path, arguments.value(option)});
        } else {
            throw CommandError(QStringLiteral("unknown option ") + option);
        }
    }
    // Only the two files are required; sort, album sort and query change the player only when
    // given.
    if (settingsFile.isEmpty() || tracksFile.isEmpty())
        throw CommandError(QStringLiteral("list needs --settings FILE and --tracks FILE.json"));

    const QJsonValue tracksJson = readJsonFile(tracksFile);
    if (!tracksJson.isArray())
        throw CommandError(QStringLiteral("--tracks must hold a JSON array of tracks"));
    // A non-object array element turns into an empty object through toObject before trackFromJson
    // sees it.
    QList<Track> library;
    for (const QJsonValue& value : tracksJson.toArray())
        library.append(trackFromJson(value.toObject()));

    // Registered as the standard store before the Player is built, so code reading the standard
    // store sees this file.
    QSettingsStore settings(settingsFile);
    SettingsStore::setStandard(&settings);
    Player player(QUrl(), settings);
    player.setLibrary(library);
    if (sort)
        player.setSort(*sort);
    if (albumSort)
        player.setAlbumSort(*albumSort);
    if (query)
        player.setQuery(*query);
    // Tracks are looked up by path in the full list read from --tracks, independent of sort and
    // query. The first track with that path is taken, and a path not present throws.
    for (const Rename& rename : renames) {
        const auto track = std::find_if(library.cbegin(), library.cend(),
                                        [&](const Track& t) { return t.path() == rename.path; });
        if (track == library.cend())
            throw CommandError(QStringLiteral("no track at ") + rename.path);
        player.rename(rename.field, *track, rename.name);
    }

    QJsonArray tracks;
    // Follows the player's order after sort and query. Each track gets the three names the player
    // shows for it, taken after the renames above.
    for (const Track& track : player.tracks()) {
        QJsonObject object = trackJson(track);
        object.insert(QStringLiteral("displayTitle"), player.name(NameField::title, track));
        object.insert(QStringLiteral("displayArtist"), player.name(NameField::artist, track));
        object.insert(QStringLiteral("displayAlbum"), player.name(NameField::album, track));
        tracks.append(object);
    }
    QJsonArray albums;
    for (const Album& album : player.albums()) {
        QJsonArray paths;
        QJsonArray numbers;
        // Decided once per album, because the number text for every track depends on whether the
        // album spans several discs.
        const bool severalDiscs = hasSeveralDiscs(album.tracks);
        for (const Track& track : album.tracks) {
            paths.append(track.path());
            numbers.append(trackNumberText(track, severalDiscs));
        }
        albums.append(QJsonObject{{QStringLiteral("artist"), album.id.artist()},
                                  {QStringLiteral("name"), album.id.name()},
                                  {QStringLiteral("tracks"), paths},
                                  {QStringLiteral("numbers"), numbers}});
    }
    print(QJsonObject{{QStringLiteral("tracks"), tracks}, {QStringLiteral("albums"), albums}});
    // Cleared before returning, since the store lives only as long as this function.
    SettingsStore::setStandard(nullptr);
    return 0;
}

} // namespace lyrio::dev
