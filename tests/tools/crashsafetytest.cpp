/*
 * Kills dev-tool processes at random moments during an import, a repeated import, and a restore
 * that writes the track cache, then checks what they leave. KilledImport runs "import" from one
 * source folder into a trial's own managed root and settings file. Its checkFiles compares saved
 * and final-named files with the source file of the same name, and next runs more commands against
 * the same root and settings. Kill delays come from a seeded generator between zero and the
 * measured time of a full run, so the same delays are drawn on every run of the test.
 */
#include "devtool.h"
#include "testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace lyrio::test;

namespace {

// A missing or unreadable file gives an empty array, so a missing copy compares equal only to a
// missing or empty source.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An import into a fresh managed folder, killed after `killAfterMs` (or
// left to finish when negative).
class KilledImport {
public:
    KilledImport(const QString& trialFolder, const QString& source)
        : m_root(trialFolder + QStringLiteral("/Lyrio"))
        , m_settings(trialFolder + QStringLiteral("/settings.ini"))
        , m_source(source)
    {
    }

    // The wall time the import ran.
    qint64 run(int killAfterMs)
    {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(binaryDir() + QStringLiteral("/tools/lyrio-dev/lyrio-dev"),
            {QStringLiteral("import"), m_source, QStringLiteral("--root"), m_root, QStringLiteral("--settings"),
                m_settings});
        EXPECT_TRUE(process.waitForStarted());
        // A negative killAfterMs allows up to a minute for a whole run. A run that ends before the
        // kill moment is simply not killed.
        const bool ended = process.waitForFinished(killAfterMs < 0 ? 60000 : killAfterMs);
        if (!ended) {
            process.kill();
            // Waiting after kill ensures the process is gone before the files are checked.
            EXPECT_TRUE(process.waitForFinished(60000));
        }
        return clock.elapsed();
    }

    // Every saved path is a complete copy or missing, and every file under a
    // final name in the managed folder is complete. Answers the saved paths.
    QStringList checkFiles() const
    {
        QSettings settings(m_settings, QSettings::IniFormat);
        EXPECT_EQ(settings.status(), QSettings::NoError);
        const QStringList saved = settings.value(QStringLiteral("libraryPaths")).toStringList();
        for (const QString& path : saved)
            EXPECT_TRUE(!QFileInfo::exists(path) || isComplete(path)) << qPrintable(path);
        // Hidden files are listed too. Dot-named files are not audio copies and are skipped,
        // except ".lyrio-cover" files, which must equal the cover fixture byte for byte.
        QDirIterator it(m_root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = it.fileName();
            if (!name.startsWith(QLatin1Char('.'))) {
                EXPECT_TRUE(isComplete(path)) << qPrintable(path);
            } else if (name.endsWith(QLatin1String(".lyrio-cover"))) {
                EXPECT_EQ(contents(path), contents(fixture(QStringLiteral("cover.jpg")))) << qPrintable(path);
            }
        }
        return saved;
    }

    DevToolResult next(const QStringList& command) const
    {
        return runDevTool(command
            + QStringList{QStringLiteral("--root"), m_root, QStringLiteral("--settings"), m_settings});
    }

    [[nodiscard]] int audioFiles() const
    {
        int count = 0;
        QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            count += it.next().endsWith(QLatin1String(".mp3")) || it.filePath().endsWith(QLatin1String(".wav"));
        return count;
    }

private:
    // Copies keep their source's name: compare with the source of that name.
    bool isComplete(const QString& copy) const
    {
        // Copies keep the source's file name, so the copy's folder inside the root does not affect
        // the comparison.
        return contents(copy) == contents(m_source + QLatin1Char('/') + QFileInfo(copy).fileName());
    }

    QString m_root;
    QString m_settings;
    QString m_source;
};

} // namespace

TEST(CrashSafety, AKilledImportLeavesAConsistentLibrary)
{
    QTemporaryDir folder(home() + QStringLiteral("/crash-XXXXXX"));
    const QString source = folder.path() + QStringLiteral("/source");
    QDir().mkpath(source);
    // 80 files named by two-digit index, mp3 for even and wav for odd: i = 7 gives "07.wav".
    for (int i = 0; i < 80; ++i) {
        const bool tagged = i % 2 == 0;
        ASSERT_TRUE(QFile::copy(fixture(tagged ? QStringLiteral("tagged.mp3") : QStringLiteral("tagged.wav")),
            source + QStringLiteral("/%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(tagged ? QStringLiteral("mp3") : QStringLiteral("wav"))));
    }

    // A whole run first: how long one takes, and that it imports everything.
    KilledImport whole(folder.path() + QStringLiteral("/whole"), source);
    // A run that is not killed: its time is the upper bound for the kill moments.
    const qint64 duration = whole.run(-1);
    EXPECT_EQ(whole.checkFiles().size(), 80);

    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> moment(0, int(duration));
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        KilledImport killed(folder.path() + QStringLiteral("/trial-%1").arg(trial), source);
        killed.run(moment(random));
        const QStringList saved = killed.checkFiles();

        // The next start loads every saved path that is there.
        const DevToolResult restored = killed.next({QStringLiteral("restore")});
        ASSERT_EQ(restored.exitCode, 0);
        const int loaded = int(restored.json.value(QStringLiteral("library")).toArray().size());
        // Every saved path is either loaded or counted as unavailable by the restore.
        EXPECT_EQ(loaded + restored.json.value(QStringLiteral("unavailableCount")).toInt(), saved.size());
        // Copies made but not yet saved come back through a recovery.
        const DevToolResult recovered = killed.next({QStringLiteral("import"), QStringLiteral("--recover")});
        ASSERT_EQ(recovered.exitCode, 0);
        // After recovery, the library holds exactly the audio files present under the root.
        EXPECT_EQ(recovered.json.value(QStringLiteral("library")).toArray().size(), killed.audioFiles());
    }
}

TEST(CrashSafety, AKilledReimportLeavesNoHalfCopy)
{
    QTemporaryDir folder(home() + QStringLiteral("/reimport-XXXXXX"));
    const QString source = folder.path() + QStringLiteral("/source");
    QDir().mkpath(source);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QFile::copy(fixture(i % 2 ? QStringLiteral("tagged.mp3") : QStringLiteral("tagged.wav")),
            source + QStringLiteral("/%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(i % 2 ? QStringLiteral("mp3") : QStringLiteral("wav"))));
    KilledImport library(folder.path() + QStringLiteral("/library"), source);
    library.run(-1);
    ASSERT_EQ(library.audioFiles(), 60);
    // The repeat run is timed because repeat runs are what the trials kill. It must copy nothing
    // new.
    const qint64 duration = library.run(-1);
    EXPECT_EQ(library.audioFiles(), 60) << "a second import copies nothing";

    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> moment(0, int(duration));
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        // All trials work on the same library, so each kill hits a reimport over a complete
        // library.
        library.run(moment(random));
        EXPECT_EQ(library.checkFiles().size(), 60);
        EXPECT_EQ(library.audioFiles(), 60);
        QDirIterator it(folder.path() + QStringLiteral("/library/Lyrio"), QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            EXPECT_FALSE(it.next().contains(QLatin1String(".lyrio-copy-"))) << qPrintable(it.filePath());
    }
}

TEST(CrashSafety, AKilledTrackCacheWriteIsIgnoredOrReplacedWhole)
{
    QTemporaryDir folder(home() + QStringLiteral("/cache-crash-XXXXXX"));
    const QString music = folder.path() + QStringLiteral("/music");
    QStringList paths;
    // 120 files spread over twelve subfolders by i / 10: i = 35 gives "3/035.wav", copied from the
    // plain fixture.
    for (int i = 0; i < 120; ++i) {
        const bool tagged = i % 2 == 0;
        const QString path = music + QStringLiteral("/%1/%2.%3")
                                         .arg(i / 10)
                                         .arg(i, 3, 10, QLatin1Char('0'))
                                         .arg(tagged ? QStringLiteral("mp3") : QStringLiteral("wav"));
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(
            QFile::copy(fixture(tagged ? QStringLiteral("tagged.mp3") : QStringLiteral("plain.wav")), path));
        paths.append(path);
    }
    paths.sort();
    const QString settings = folder.path() + QStringLiteral("/settings.ini");
    {
        QSettings ini(settings, QSettings::IniFormat);
        // The library is seeded straight into the settings, so every restore below loads the same
        // 120 paths.
        ini.setValue(QStringLiteral("libraryPaths"), paths);
    }
    const QString cache = folder.path() + QStringLiteral("/cache/Library.tracks");
    const QStringList common{QStringLiteral("--root"), folder.path() + QStringLiteral("/Lyrio"),
        QStringLiteral("--settings"), settings};
    const QStringList cached = common + QStringList{QStringLiteral("--cache"), cache};

    // A restore without --cache gives the reference JSON that every cached restore must equal.
    const DevToolResult full = runDevTool(QStringList{QStringLiteral("restore")} + common);
    ASSERT_EQ(full.exitCode, 0);
    ASSERT_EQ(full.json.value(QStringLiteral("library")).toArray().size(), 120);

    // How long a start that writes the whole cache takes.
    QElapsedTimer clock;
    clock.start();
    // The cache does not exist yet here, so this run writes it whole, and its time bounds the kill
    // moments.
    ASSERT_EQ(runDevTool(QStringList{QStringLiteral("restore")} + cached).json, full.json);
    const int duration = int(clock.elapsed());

    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> moment(0, duration);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        // Half the trials have no earlier cache: the killed start writes a
        // first one; the others replace the one there.
        if (trial % 2 == 0)
            QFile::remove(cache);
        QProcess process;
        process.start(binaryDir() + QStringLiteral("/tools/lyrio-dev/lyrio-dev"),
            QStringList{QStringLiteral("restore")} + cached);
        ASSERT_TRUE(process.waitForStarted());
        // If the restore ends before the drawn moment, it is left alone, and the checks below
        // still apply.
        if (!process.waitForFinished(moment(random))) {
            process.kill();
            ASSERT_TRUE(process.waitForFinished(60000));
        }
        // The next start ends where a full restore ends, whatever the kill
        // left, and leaves a cache that serves the one after it.
        EXPECT_EQ(runDevTool(QStringList{QStringLiteral("restore")} + cached).json, full.json);
        // A second cached restore shows that the cache left by the first one is usable and gives
        // the same result.
        EXPECT_EQ(runDevTool(QStringList{QStringLiteral("restore")} + cached).json, full.json);
        // Nothing a killed write left behind stays.
        EXPECT_EQ(QDir(QFileInfo(cache).path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Library.tracks")});
    }
}
