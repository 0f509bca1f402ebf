/*
 * Covers the pure helpers behind the CD import sheet. discTrackNumber numbers a file, and
 * readDiscChoice turns chosen folders or files into a disc name and rows. discSubmission turns
 * rows into an import, trackListOfLength and releaseChoiceLabel handle catalog releases, and the
 * removable media helpers pick where the chooser starts. DiscFolder builds a throwaway tree of
 * empty files for readDiscChoice to read.
 */
#include "testenvironment.h"

#include "cdimport/discnames.h"
#include "cdimport/discrows.h"
#include "platform/removablemedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lyrio {
namespace {

// A fixed locale passed to readDiscChoice in place of the machine's own.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// A folder of empty files and sub-folders under the test home.
class DiscFolder {
public:
    // m_parent is declared before m_path and so is built first, which makes its path usable here.
    // Entries ending in '/' become folders, and all others become empty files.
    explicit DiscFolder(const QString& name, const QStringList& files)
        : m_path(m_parent.path() + QLatin1Char('/') + name)
    {
        QDir().mkpath(m_path);
        for (const QString& file : files) {
            if (file.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path(file));
            } else {
                QFile f(path(file));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path(file));
            }
        }
    }

    [[nodiscard]] QString path(const QString& file = {}) const
    {
        // With no file name, the path is that of the disc folder itself.
        return file.isEmpty() ? m_path : m_path + QLatin1Char('/') + file;
    }
    [[nodiscard]] QUrl url(const QString& file = {}) const { return QUrl::fromLocalFile(path(file)); }

private:
    QTemporaryDir m_parent{test::home() + QStringLiteral("/disc-XXXXXX")};
    QString m_path;
};

QStringList titles(const QList<DiscRow>& rows)
{
    QStringList result;
    for (const DiscRow& row : rows)
        result.append(row.title);
    return result;
}

QList<int> numbers(const QList<DiscRow>& rows)
{
    QList<int> result;
    for (const DiscRow& row : rows)
        result.append(row.number);
    return result;
}

TEST(DiscRows, NumbersFromLeadingDigitsElseFromPosition)
{
    const struct {
        const char* name;
        int position;
        int number;
    } cases[] = {
        {"1 Audio Track.aiff", 0, 1},
        {"07-intro.aif", 3, 7},
        {"12", 0, 12},
        {"Track 1.wav", 4, 5},
        {"99999999999 Too Long.aiff", 2, 3},
        {"\u0661 Arabic digit.aiff", 0, 1},
        {"", 8, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(discTrackNumber(QString::fromUtf8(c.name), c.position), c.number) << c.name;
}

TEST(DiscRows, TheDiscFolderListsItsVisibleTrackFilesInNumericOrder)
{
    QStringList files;
    for (int i = 1; i <= 12; ++i)
        files.append(QString::number(i) + QStringLiteral(" Audio Track.aiff"));
    // Hidden files, non-tracks, a folder named like a track and tracks in sub-folders must all be
    // left out.
    files << QStringLiteral(".hidden.aiff") << QStringLiteral("notes.txt") << QStringLiteral("Folder.aiff/")
          << QStringLiteral("Deeper/") << QStringLiteral("Deeper/13 Audio Track.aiff");
    const DiscFolder disc(QStringLiteral("Audio CD"), files);

    const DiscChoice choice = readDiscChoice({disc.url()}, english);
    EXPECT_EQ(choice.discName, QStringLiteral("Audio CD"));
    ASSERT_EQ(choice.rows.size(), 12);
    EXPECT_EQ(numbers(choice.rows), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Order is numeric, so index 9 holds track 10 rather than it following track 1. Titles drop
    // the extension.
    EXPECT_EQ(choice.rows.at(9).title, QStringLiteral("10 Audio Track"));
    EXPECT_EQ(choice.rows.at(9).id, disc.url(QStringLiteral("10 Audio Track.aiff")));
    EXPECT_TRUE(std::all_of(choice.rows.begin(), choice.rows.end(), [](const DiscRow& r) { return r.included; }));
}

TEST(DiscRows, TheDesktopsWavTracksAreNumberedByPosition)
{
    // Sorted naturally to Track 1, 2, 10 and then numbered by position, since their digits are not
    // leading. The upper-case extension is still accepted.
    const DiscFolder disc(QStringLiteral("Audio Disc"),
                          {QStringLiteral("Track 10.wav"), QStringLiteral("Track 2.WAV"), QStringLiteral("Track 1.wav"),
                           QStringLiteral("cover.jpg")});
    const DiscChoice choice = readDiscChoice({disc.url()}, english);
    EXPECT_EQ(titles(choice.rows), (QStringList{QStringLiteral("Track 1"), QStringLiteral("Track 2"),
                                                 QStringLiteral("Track 10")}));
    EXPECT_EQ(numbers(choice.rows), (QList<int>{1, 2, 3}));
}

TEST(DiscRows, ChosenFilesListOnlyThemselvesOnceUnderTheirFoldersName)
{
    const DiscFolder disc(QStringLiteral("Disc"), {QStringLiteral("3 c.aiff"), QStringLiteral("b.AIFC"),
                                                  QStringLiteral("a.mp3"), QStringLiteral("1 a.aif")});
    // The third URL names the same file as the second by another path and is listed once. The MP3
    // is skipped, and the unchosen "1 a.aif" is not listed.
    const DiscChoice choice = readDiscChoice(
        {disc.url(QStringLiteral("b.AIFC")), disc.url(QStringLiteral("3 c.aiff")),
         QUrl::fromLocalFile(disc.path() + QStringLiteral("/../Disc/./3 c.aiff")), disc.url(QStringLiteral("a.mp3"))},
        english);
    EXPECT_EQ(choice.discName, QStringLiteral("Disc"));
    // Rows come sorted by name, not in the order chosen. "b" has no leading digits and takes its
    // position 1 + 1 = 2.
    EXPECT_EQ(titles(choice.rows), (QStringList{QStringLiteral("3 c"), QStringLiteral("b")}));
    EXPECT_EQ(numbers(choice.rows), (QList<int>{3, 2}));
    EXPECT_EQ(choice.rows.at(0).id, disc.url(QStringLiteral("3 c.aiff")));
}

TEST(DiscRows, AFolderWithoutTracksOrThatCannotBeListedGivesNoRows)
{
    const DiscFolder disc(QStringLiteral("Data"), {QStringLiteral("readme.txt")});
    // A path that cannot be listed is ignored. The disc name still comes from the chosen folder.
    const DiscChoice choice = readDiscChoice({disc.url(), disc.url(QStringLiteral("missing/"))}, english);
    EXPECT_TRUE(choice.rows.isEmpty());
    EXPECT_EQ(choice.discName, QStringLiteral("Data"));
}

TEST(DiscNames, SubmissionTrimsNamesAndFillsInPlaceholders)
{
    const QList<DiscRow> rows{
        {QUrl::fromLocalFile(QStringLiteral("/cd/1.aiff")), 1, QStringLiteral("  First \n"), true},
        {QUrl::fromLocalFile(QStringLiteral("/cd/2.aiff")), 2, QStringLiteral("Skipped"), false},
        {QUrl::fromLocalFile(QStringLiteral("/cd/3.aiff")), 7, QStringLiteral(" \t"), true},
    };
    // The excluded row is dropped. The blank title becomes "Track 7" from the row's number rather
    // than its position, and the artist is trimmed.
    const DiscSubmission named = discSubmission(rows, QStringLiteral(" Nina \n"), QStringLiteral("Live"));
    EXPECT_EQ(named.urls, (QList<QUrl>{rows.at(0).id, rows.at(2).id}));
    EXPECT_EQ(named.disc.size(), 2);
    EXPECT_EQ(named.disc.value(rows.at(0).id),
              (CDTrackMetadata{1, QStringLiteral("First"), QStringLiteral("Nina"), QStringLiteral("Live")}));
    EXPECT_EQ(named.disc.value(rows.at(2).id),
              (CDTrackMetadata{7, QStringLiteral("Track 7"), QStringLiteral("Nina"), QStringLiteral("Live")}));
    EXPECT_EQ(named.album, AlbumID(QStringLiteral("Nina"), QStringLiteral("Live")));

    // A blank artist and an empty album fall back to fixed placeholders.
    const DiscSubmission unnamed = discSubmission(rows, QStringLiteral("  "), QString());
    EXPECT_EQ(unnamed.disc.value(rows.at(0).id).artist, QStringLiteral("Unknown Artist"));
    EXPECT_EQ(unnamed.disc.value(rows.at(0).id).album, QStringLiteral("Audio CD"));
}

TEST(DiscNames, ReleasesMatchByTheirFirstMediumOfTheDiscsLength)
{
    // Builds a medium whose titles read "Tn/count", so a match shows which medium length it came
    // from.
    const auto medium = [](int count) {
        QList<CatalogRecording> tracks;
        for (int i = 0; i < count; ++i)
            tracks.append({QStringLiteral("T%1/%2").arg(i + 1).arg(count)});
        return CatalogMedium{tracks};
    };
    const CatalogRelease release{QStringLiteral("0123456789abcdef"), QStringLiteral("Album"),
                                 QList<CatalogMedium>{medium(10), CatalogMedium{}, medium(12), medium(12)}};
    const auto twelve = trackListOfLength(release, 12);
    ASSERT_TRUE(twelve);
    EXPECT_EQ(twelve->first().title, QStringLiteral("T1/12"));
    EXPECT_EQ(trackListOfLength(release, 10)->size(), 10);
    EXPECT_FALSE(trackListOfLength(release, 11));
    // A release with no media matches no length, not even 0.
    EXPECT_FALSE(trackListOfLength(CatalogRelease{QStringLiteral("x"), QStringLiteral("y"), std::nullopt}, 0));
    // The label joins the title with the first eight characters of the id.
    EXPECT_EQ(releaseChoiceLabel(release), QStringLiteral("Album · 01234567"));
}

TEST(RemovableMedia, TheChooserStartsInTheFirstExistingMediaFolderElseHome)
{
    const QStringList folders = removableMediaFolders();
    ASSERT_FALSE(folders.isEmpty());
    // The last candidate folder is the per-user gvfs mount point.
    EXPECT_TRUE(folders.last().startsWith(QStringLiteral("/run/user/")));
    EXPECT_TRUE(folders.last().endsWith(QStringLiteral("/gvfs")));

    QTemporaryDir existing(test::home() + QStringLiteral("/media-XXXXXX"));
    const QString missing = existing.path() + QStringLiteral("/missing");
    // Missing folders are skipped, and the fallback is used only when none of them exists.
    EXPECT_EQ(firstExistingFolder({missing, existing.path()}, QStringLiteral("/home")), existing.path());
    EXPECT_EQ(firstExistingFolder({missing}, QStringLiteral("/home")), QStringLiteral("/home"));
}

} // namespace
} // namespace lyrio
