#include "devtool.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace lyrio::test;

namespace {

QString writeFile(const QString& name, const QByteArray& content)
{
    const QString path = home() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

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
    const QString settings = writeFile(QStringLiteral("settings.ini"), "[General]\nsort=Artist\n");

    DevToolResult result = runDevTool({QStringLiteral("list"), QStringLiteral("--settings"), settings,
                                       QStringLiteral("--tracks"), tracks});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(strings(result.json.value(QStringLiteral("tracks")).toArray(), QStringLiteral("path")),
              (QStringList{QStringLiteral("/m/b.mp3"), QStringLiteral("/m/a.mp3"), QStringLiteral("/m/c.mp3")}));

    result = runDevTool({QStringLiteral("list"), QStringLiteral("--settings"), settings, QStringLiteral("--tracks"),
                         tracks, QStringLiteral("--query"), QStringLiteral("celine"), QStringLiteral("--rename"),
                         QStringLiteral("album"), QStringLiteral("/m/c.mp3"), QStringLiteral("Zenith")});
    ASSERT_EQ(result.exitCode, 0);
    const QJsonArray albums = result.json.value(QStringLiteral("albums")).toArray();
    ASSERT_EQ(albums.size(), 1);
    EXPECT_EQ(albums.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Zenith"));
    // The rename was saved in the settings file.
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("customNames"));
}

TEST(LyrioDevList, ErrorsPrintJsonAndFail)
{
    const DevToolResult result = runDevTool({QStringLiteral("list"), QStringLiteral("--tracks"),
                                             home() + QStringLiteral("/missing.json"), QStringLiteral("--settings"),
                                             home() + QStringLiteral("/s.ini")});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.json.value(QStringLiteral("error")).isString());
}
