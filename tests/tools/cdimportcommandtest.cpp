/*
 * Copies fixture audio files into a "Disc" folder inside a per-test temporary directory, runs the
 * dev tool's cd-import command on them and reads the JSON it prints. Every run uses the same
 * managed root and settings file, so a later run starts from the library the earlier runs saved.
 * The single test checks file names and order, tag sidecar files, the alert, disc progress,
 * rejected encodings, and the setting that allows FLAC.
 */
#include "devtool.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyrio::test;

namespace {

class LyrioDevCDImport : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // The fixture copied onto the "disc" folder under the given name.
    QString disc(const QString& fixtureName, const QString& name) const
    {
        QDir().mkpath(path(QStringLiteral("Disc")));
        // EXPECT rather than ASSERT because the helper returns a value; the path is returned even
        // when the copy failed.
        EXPECT_TRUE(QFile::copy(fixture(fixtureName), path(QStringLiteral("Disc/") + name)));
        return path(QStringLiteral("Disc/") + name);
    }

    DevToolResult run(const QStringList& arguments)
    {
        // The fixed root and settings file let each run restore what the runs before it produced.
        return runDevTool(QStringList{QStringLiteral("cd-import")} + arguments
                          + QStringList{QStringLiteral("--root"), path(QStringLiteral("Lyrio")),
                                        QStringLiteral("--settings"), path(QStringLiteral("settings.ini"))});
    }

    static QStringList libraryPaths(const DevToolResult& result)
    {
        QStringList paths;
        // A track without a "path" field adds an empty string.
        for (const QJsonValue& track : result.json.value(QStringLiteral("library")).toArray())
            paths.append(track.toObject().value(QStringLiteral("path")).toString());
        return paths;
    }

private:
    // Lies inside the temporary home and is removed together with the fixture.
    QTemporaryDir m_dir{home() + QStringLiteral("/devcd-XXXXXX")};
};

TEST_F(LyrioDevCDImport, RunsACDJobAndPrintsTheLibraryTheAlertAndTheProgress)
{
    const QString second = disc(QStringLiteral("cd-mono-48k.wav"), QStringLiteral("Track 2.wav"));
    const QString first = disc(QStringLiteral("cd-stereo.aiff"), QStringLiteral("Track 1.aiff"));
    // Track 2 is passed before Track 1, yet the library lists "01 Track 1" first.
    DevToolResult result = run({second, first, QStringLiteral("--album"), QStringLiteral("Giant Steps"),
                                QStringLiteral("--artist"), QStringLiteral("John Coltrane"), QStringLiteral("--encoding"),
                                QStringLiteral("m4a")});
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.json.value(QStringLiteral("error")).toString());
    const QString folder = path(QStringLiteral("Lyrio/Giant Steps/John Coltrane/"));
    EXPECT_EQ(libraryPaths(result), (QStringList{folder + QStringLiteral("01 Track 1.m4a"),
                                                 folder + QStringLiteral("02 Track 2.m4a")}));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral(".01 Track 1.m4a.lyrio-tags")));
    EXPECT_EQ(result.json.value(QStringLiteral("alert")).toString(), QStringLiteral("Imported 2 of 2 CD tracks."));
    const QJsonArray progress = result.json.value(QStringLiteral("discProgress")).toArray();
    // Three progress entries: the middle one reports 1 of 2 completed, and the last is null.
    ASSERT_EQ(progress.size(), 3);
    EXPECT_EQ(progress.at(1).toObject().value(QStringLiteral("completed")).toInt(), 1);
    EXPECT_EQ(progress.at(1).toObject().value(QStringLiteral("total")).toInt(), 2);
    EXPECT_TRUE(progress.at(2).isNull());

    // The next run restores those two first; its failing track is reported.
    const QString broken = disc(QStringLiteral("cd-3ch.aiff"), QStringLiteral("Track 3.aiff"));
    // The two earlier tracks come back from the saved library. The three-channel file cannot be
    // decoded, so the library stays at 2 and the alert names the file.
    result = run({broken, QStringLiteral("--encoding"), QStringLiteral("mp3")});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(libraryPaths(result).size(), 2);
    EXPECT_EQ(result.json.value(QStringLiteral("alert")).toString(),
              QStringLiteral("Could not read 1 files:\nTrack 3.aiff: The audio could not be decoded."));

    // "ogg" is not an accepted encoding, so the tool exits with 1 and an error starting "unknown
    // encoding".
    result = run({first, QStringLiteral("--encoding"), QStringLiteral("ogg")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.json.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("unknown encoding")));

    // FLAC only while the settings file adds FLAC and Opus files.
    result = run({first, QStringLiteral("--encoding"), QStringLiteral("flac")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.json.value(QStringLiteral("error")).toString(),
              QStringLiteral("flac needs the addFlacAndOpus setting"));
    // The temporary QSettings writes the key to the same ini the tool reads, when it is destroyed
    // at the end of the statement.
    QSettings(path(QStringLiteral("settings.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("addFlacAndOpus"), true);
    result = run({first, QStringLiteral("--encoding"), QStringLiteral("flac")});
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.json.value(QStringLiteral("error")).toString());
    const QStringList paths = libraryPaths(result);
    // The two m4a copies from the first run plus the new FLAC copy, which comes last.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_TRUE(paths.last().endsWith(QStringLiteral("/01 Track 1.flac"))) << qPrintable(paths.last());
}

} // namespace
