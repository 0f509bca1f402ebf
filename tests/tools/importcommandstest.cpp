/*
 * End-to-end tests of lyrio-dev's import, restore and remove commands, run against a temporary
 * directory created under home() for each test. The fixture copies audio fixtures into an input
 * folder. run() appends --root and --settings pointing into that directory, so every invocation in
 * a test shares one library root and one settings file. Results are read from the last JSON line
 * the tool prints, mostly its library array of track paths. Steps within a test run in order,
 * because each command sees the library the earlier ones left behind.
 */
#include "devtool.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyrio::test;

namespace {

class LyrioDevImport : public ::testing::Test {
protected:
    // The XXXXXX template gets a unique suffix, so each test has its own directory, and
    // QTemporaryDir deletes it when the fixture is destroyed.
    LyrioDevImport()
        : m_dir(home() + QStringLiteral("/devimport-XXXXXX"))
    {
    }

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString place(const QString& fixtureName, const QString& relative) const
    {
        // Parent folders are created first because QFile::copy does not create them. A failed
        // copy, for example onto an existing file, fails the test but still returns the path.
        QDir().mkpath(QFileInfo(path(relative)).path());
        EXPECT_TRUE(QFile::copy(fixture(fixtureName), path(relative)));
        return path(relative);
    }

    DevToolResult run(const QString& command, const QStringList& arguments)
    {
        return runDevTool(QStringList{command} + arguments
            + QStringList{QStringLiteral("--root"), path(QStringLiteral("Lyrio")), QStringLiteral("--settings"),
                path(QStringLiteral("settings.ini"))});
    }

    // Collects the path of each library entry; a result without a library key gives an empty list.
    static QStringList libraryPaths(const DevToolResult& result)
    {
        QStringList paths;
        for (const QJsonValue& track : result.json.value(QStringLiteral("library")).toArray())
            paths.append(track.toObject().value(QStringLiteral("path")).toString());
        return paths;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LyrioDevImport, ImportsRestoresRemovesAndRecovers)
{
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/a.mp3"));
    place(QStringLiteral("plain.ogg"), QStringLiteral("in/Live/b.ogg"));
    DevToolResult result = run(QStringLiteral("import"), {path(QStringLiteral("in"))});
    ASSERT_EQ(result.exitCode, 0);
    // Tracks are filed as root/album/artist/file. The tagged mp3 lands under Kind of Blue/Miles
    // Davis, and the untagged ogg under Live/Unknown Artist, matching its source subfolder.
    const QString a = path(QStringLiteral("Lyrio/Kind of Blue/Miles Davis/a.mp3"));
    const QString b = path(QStringLiteral("Lyrio/Live/Unknown Artist/b.ogg"));
    EXPECT_EQ(libraryPaths(result), (QStringList{b, a})); // in path order
    EXPECT_TRUE(result.json.value(QStringLiteral("alert")).isNull());
    EXPECT_EQ(result.json.value(QStringLiteral("importRevision")).toInt(), 1);
    EXPECT_EQ(result.json.value(QStringLiteral("unavailableCount")).toInt(), 0);
    EXPECT_EQ(result.json.value(QStringLiteral("library")).toArray().last().toObject().value(
                  QStringLiteral("title")).toString(),
        QStringLiteral("Blue in Green"));

    // With b moved out of the library, restore counts it as unavailable instead of listing it.
    // Moving it back lets the later steps find it again.
    QFile::rename(b, path(QStringLiteral("b.ogg")));
    result = run(QStringLiteral("restore"), {});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(libraryPaths(result), (QStringList{a}));
    EXPECT_EQ(result.json.value(QStringLiteral("unavailableCount")).toInt(), 1);
    EXPECT_EQ(result.json.value(QStringLiteral("importRevision")).toInt(), 0);
    QFile::rename(path(QStringLiteral("b.ogg")), b);

    // Plain remove takes the track out of the library but leaves the file on disk.
    result = run(QStringLiteral("remove"), {a});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(libraryPaths(result), (QStringList{b}));
    EXPECT_TRUE(QFileInfo::exists(a));

    // --recover brings back the removed track. A second run finds nothing new and answers with an
    // alert instead.
    result = run(QStringLiteral("import"), {QStringLiteral("--recover")});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(libraryPaths(result), (QStringList{b, a}));
    result = run(QStringLiteral("import"), {QStringLiteral("--recover")});
    EXPECT_EQ(result.json.value(QStringLiteral("alert")).toString(),
        QStringLiteral("These tracks are already in your library."));

    // With --trash the file itself is moved to the trash folder under the test home.
    result = run(QStringLiteral("remove"), {b, QStringLiteral("--trash")});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(libraryPaths(result), (QStringList{a}));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/.local/share/Trash/files/b.ogg")));
}

TEST_F(LyrioDevImport, ErrorsPrintJsonAndFail)
{
    // Each case must exit 1 with an error string: removing a path that doesn't exist, import with
    // neither paths nor --recover, and an unknown option.
    for (const QStringList& arguments : {QStringList{QStringLiteral("remove"), path(QStringLiteral("none.mp3"))},
             QStringList{QStringLiteral("import")}, QStringList{QStringLiteral("restore"), QStringLiteral("--bogus")}}) {
        const DevToolResult result = run(arguments.first(), arguments.mid(1));
        // The joined arguments label which case failed.
        EXPECT_EQ(result.exitCode, 1) << qPrintable(arguments.join(QLatin1Char(' ')));
        EXPECT_TRUE(result.json.value(QStringLiteral("error")).isString());
    }
}

TEST_F(LyrioDevImport, FlacAndOpusFollowTheSettingInTheSettingsFile)
{
    place(QStringLiteral("tagged.flac"), QStringLiteral("in/a.flac"));
    place(QStringLiteral("tagged.opus"), QStringLiteral("in/b.opus"));
    // FLAC and Opus are left out by default, so the import succeeds with an empty library and an
    // alert.
    DevToolResult result = run(QStringLiteral("import"), {path(QStringLiteral("in"))});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(libraryPaths(result).isEmpty());
    EXPECT_EQ(result.json.value(QStringLiteral("alert")).toString(),
              QStringLiteral("No supported audio files were found in the selected locations."));

    // The temporary QSettings writes the file when it is destroyed at the end of this statement,
    // before the next run reads it.
    QSettings(path(QStringLiteral("settings.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("addFlacAndOpus"), true);
    result = run(QStringLiteral("import"), {path(QStringLiteral("in"))});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(libraryPaths(result), (QStringList{path(QStringLiteral("Lyrio/Kind of Blue/Miles Davis/a.flac")),
                                                 path(QStringLiteral("Lyrio/Kind of Blue/Miles Davis/b.opus"))}));
}
