/*
 * Tests lyrio-dev list, which reads a JSON array of tracks and a settings file and prints the
 * tracks and their albums as JSON. Helpers write input files into the test home and pull one
 * string key out of each object in an array. The tests cover sorting, search, and a rename that
 * persists into the settings file. They also cover grouping by album artist with disc and track
 * ordering, per-track facts printed back with nulls, and failure on a missing tracks file.
 */
#include "devtool.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace lyrio::test;

namespace {

// Overwrites any file of that name. A failed open fails the test but still returns the path. The
// QFile closes and flushes the write when it leaves scope, before the tool reads the file.
QString writeFile(const QString& name, const QByteArray& content)
{
    const QString path = home() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Non-object entries and missing keys give empty strings, so the result has one entry per array
// element.
QStringList strings(const QJsonArray& array, const QString& key)
{
    QStringList result;
    for (const QJsonValue& value : array)
        result.append(value.toObject().value(key).toString());
    return result;
}

} // namespace

TEST(LyrioDevList, SortsSearchesRenamesAndGroups)
{
    const QString tracks = writeFile(QStringLiteral("tracks.json"), R"([
        {"path":"/m/a.mp3","title":"Track 10","artist":"Miles","album":"Blue","duration":1},
        {"path":"/m/b.mp3","title":"Track 2","artist":"Miles","album":"Blue","duration":1},
        {"path":"/m/c.mp3","title":"Céline","artist":"Zed","album":"Apex","duration":1}])");
    // sort=Artist puts Miles before Zed. Within Miles, Track 2 comes before Track 10, so titles
    // are compared by their numbers rather than character by character.
    const QString settings = writeFile(QStringLiteral("settings.ini"), "[General]\nsort=Artist\n");

    DevToolResult result = runDevTool({QStringLiteral("list"), QStringLiteral("--settings"), settings,
                                       QStringLiteral("--tracks"), tracks});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(strings(result.json.value(QStringLiteral("tracks")).toArray(), QStringLiteral("path")),
              (QStringList{QStringLiteral("/m/b.mp3"), QStringLiteral("/m/a.mp3"), QStringLiteral("/m/c.mp3")}));

    // The query celine finds Céline, ignoring case and accent. The album rename of c.mp3 to Zenith
    // shows in the single album that remains.
    result = runDevTool({QStringLiteral("list"), QStringLiteral("--settings"), settings, QStringLiteral("--tracks"),
                         tracks, QStringLiteral("--query"), QStringLiteral("celine"), QStringLiteral("--rename"),
                         QStringLiteral("album"), QStringLiteral("/m/c.mp3"), QStringLiteral("Zenith")});
    ASSERT_EQ(result.exitCode, 0);
    const QJsonArray albums = result.json.value(QStringLiteral("albums")).toArray();
    ASSERT_EQ(albums.size(), 1);
    EXPECT_EQ(albums.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Zenith"));
    // The rename was saved in the settings file.
    QFile file(settings);
    // Only the presence of the key is checked, not the saved value.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("customNames"));
}

TEST(LyrioDevList, ReadsAndPrintsTheAlbumFacts)
{
    // Two discs of a compilation in file order, and a track without facts.
    const QString tracks = writeFile(QStringLiteral("facts.json"), R"([
        {"path":"/m/3.mp3","title":"C","artist":"Cy","album":"Hits","duration":1,
         "albumArtist":"Radio One","disc":2,"track":1,"year":1999,"compilation":true},
        {"path":"/m/2.mp3","title":"B","artist":"Bo","album":"Hits","duration":1,
         "albumArtist":"Radio One","disc":1,"track":2},
        {"path":"/m/1.mp3","title":"A","artist":"Al","album":"Hits","duration":1,
         "albumArtist":"Radio One","disc":1,"track":1,"year":null},
        {"path":"/m/0.mp3","title":"Z","artist":"Al","album":"Solo","duration":1}])");
    const QString settings = writeFile(QStringLiteral("facts.ini"), "[General]\n");
    const DevToolResult result = runDevTool({QStringLiteral("list"), QStringLiteral("--settings"), settings,
                                             QStringLiteral("--tracks"), tracks});
    ASSERT_EQ(result.exitCode, 0);
    const QJsonArray albums = result.json.value(QStringLiteral("albums")).toArray();
    // The three Hits tracks have different artists but share an albumArtist, which becomes the
    // album's artist. Solo is the second album.
    ASSERT_EQ(albums.size(), 2);
    const QJsonObject hits = albums.at(0).toObject();
    EXPECT_EQ(hits.value(QStringLiteral("artist")).toString(), QStringLiteral("Radio One"));
    // Tracks are ordered by disc, then track, not by file order. 3.mp3 (disc 2, track 1) is last
    // although it came first in the file.
    EXPECT_EQ(hits.value(QStringLiteral("tracks")).toArray(),
              (QJsonArray{QStringLiteral("/m/1.mp3"), QStringLiteral("/m/2.mp3"), QStringLiteral("/m/3.mp3")}));
    // Each label reads disc N · track; the Solo track, with neither number, gets an empty string.
    EXPECT_EQ(hits.value(QStringLiteral("numbers")).toArray(),
              (QJsonArray{QStringLiteral("disc 1 · 1"), QStringLiteral("disc 1 · 2"), QStringLiteral("disc 2 · 1")}));
    EXPECT_EQ(albums.at(1).toObject().value(QStringLiteral("numbers")).toArray(), QJsonArray{QString()});

    // Each track prints its facts back, null where unknown.
    const QJsonArray listed = result.json.value(QStringLiteral("tracks")).toArray();
    // Only 3.mp3 and 0.mp3 are checked here; 1.mp3's explicit null year is not asserted.
    for (const QJsonValue& value : listed) {
        const QJsonObject track = value.toObject();
        const QString path = track.value(QStringLiteral("path")).toString();
        if (path == QLatin1String("/m/3.mp3")) {
            EXPECT_EQ(track.value(QStringLiteral("year")).toInt(), 1999);
            EXPECT_EQ(track.value(QStringLiteral("compilation")), QJsonValue(true));
            EXPECT_EQ(track.value(QStringLiteral("disc")).toInt(), 2);
        } else if (path == QLatin1String("/m/0.mp3")) {
            // 0.mp3 gave none of these keys, yet each must be printed as JSON null. isNull is
            // false for a key that is missing altogether.
            for (const char* key : {"albumArtist", "disc", "track", "year", "compilation"})
                EXPECT_TRUE(track.value(QLatin1String(key)).isNull()) << key;
        }
    }
}

TEST(LyrioDevList, ErrorsPrintJsonAndFail)
{
    const DevToolResult result = runDevTool({QStringLiteral("list"), QStringLiteral("--tracks"),
                                             home() + QStringLiteral("/missing.json"), QStringLiteral("--settings"),
                                             home() + QStringLiteral("/s.ini")});
    // Only a nonzero exit is required here, where the import tests require exactly 1.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.json.value(QStringLiteral("error")).isString());
}
