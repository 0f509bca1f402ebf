/*
 * Drives the audio CD import sheet with real widget events over the shared UI fixture's player,
 * whose imports go to a RecordingImports that the tests read back through its runs count. Each
 * test points a stub open panel at a folder of empty files made in a temporary directory, clicks
 * the source button, and checks the sheet's labels, buttons and track rows, then what reaches the
 * player's pending jobs and the window settings. SetUp builds the artwork library and the sheet
 * only after the fixture's own setup, and TearDown destroys them before the fixture's teardown.
 */
#include "uitestsupport.h"

#include "cdimport/discimport.h"
#include "online/artworklibrary.h"
#include "platform/openpanel.h"
#include "testenvironment.h"
#include "ui/sheets/discimportsheet.h"
#include "ui/sheets/disctrackrow.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace lyrio::test {
namespace {

// Stands in for the file dialog: every request gets back whatever the test stored in answer, so
// clicking the source button picks that folder at once.
struct Chooser final : OpenPanel {
    QList<QUrl> run(const OpenPanelRequest&) override { return answer; }
    QList<QUrl> answer;
};

class DiscImportSheetTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // Imports started through the player go to the member runner, so a test can assert on
        // imports.runs and on player().pending instead of converting anything.
        player().setImportRunner(&imports);
        artwork = std::make_unique<ArtworkLibrary>(home() + QStringLiteral("/artwork"));
        sheet = std::make_unique<DiscImportSheet>(player(), *artwork, chooser, windowSettings);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    void TearDown() override
    {
        // The sheet was built over *artwork, so it is destroyed first; both go before the fixture
        // tears down the player they use.
        sheet.reset();
        artwork.reset();
        UiFixture::TearDown();
    }

    // Makes an empty file for each name in one "Audio CD" folder and returns the folder's URL;
    // only the names matter to the sheet here. A second call reuses the same folder, since mkpath
    // accepts one that already exists.
    QUrl disc(const QStringList& names)
    {
        const QString folder = dir.path() + QStringLiteral("/Audio CD");
        QDir().mkpath(folder);
        for (const QString& name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return QUrl::fromLocalFile(folder);
    }

    RecordingImports imports;
    Chooser chooser;
    QTemporaryDir dir;
    std::unique_ptr<ArtworkLibrary> artwork;
    std::unique_ptr<DiscImportSheet> sheet;
};

TEST_F(DiscImportSheetTest, StartsEmptyWithItsFixedSize)
{
    // Before any source is chosen the sheet already has its final size, and everything that needs
    // tracks is disabled or hidden.
    EXPECT_EQ(sheet->size(), QSize(560, 460));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Import Audio CD"));
    EXPECT_EQ(sheet->subtitle()->text(), QStringLiteral("Choose a disc, its tracks or an image."));
    EXPECT_EQ(sheet->sourceButton()->text(), QStringLiteral("Choose…"));
    EXPECT_EQ(sheet->importButton()->text(), QStringLiteral("Import"));
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    EXPECT_FALSE(sheet->findButton()->isEnabled());
    EXPECT_FALSE(sheet->releasesButton()->isVisible());
    EXPECT_FALSE(sheet->statusLine()->isVisible());
    EXPECT_EQ(sheet->albumField()->accessibleName(), QStringLiteral("Album"));
    EXPECT_EQ(sheet->artistField()->accessibleName(), QStringLiteral("Artist"));
    // Each caption labels its field, so screen readers read the name once.
    for (QLineEdit* field : {sheet->albumField(), sheet->artistField()}) {
        // The Label relations pair each labelling element with its relation type, so first.first
        // is the caption's own interface.
        const auto labels = QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first().first->text(QAccessible::Name), field->accessibleName());
    }
    EXPECT_EQ(sheet->formatPicker()->accessibleName(), QStringLiteral("Format"));
    EXPECT_EQ(sheet->formatPicker()->count(), 4);
    EXPECT_TRUE(sheet->coverBox()->isChecked());
}

TEST_F(DiscImportSheetTest, AChosenDiscListsItsTracksInOrder)
{
    // The names sort as text as 1, 10, 2; the expected rows put "10 Audio Track" last, so tracks
    // follow their numbers 1, 2, 10, and notes.txt, not being AIFF, gets no row.
    chooser.answer = {disc({QStringLiteral("1 Audio Track.aiff"), QStringLiteral("10 Audio Track.aiff"),
                            QStringLiteral("2 Audio Track.aiff"), QStringLiteral("notes.txt")})};
    QTest::mouseClick(sheet->sourceButton(), Qt::LeftButton);

    const auto rows = sheet->trackRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2]->nameField()->text(), QStringLiteral("10 Audio Track"));
    // Row 1 holds the second track, and its checkbox is named by track number, not row index.
    EXPECT_EQ(rows[1]->includeBox()->accessibleName(), QStringLiteral("Include track 2"));
    EXPECT_EQ(sheet->subtitle()->text(), QStringLiteral("3 tracks ready to review"));
    EXPECT_EQ(sheet->sourceButton()->text(), QStringLiteral("Change Source…"));
    // With no album typed, the folder's own name shows as the placeholder.
    EXPECT_EQ(sheet->albumField()->placeholderText(), QStringLiteral("Audio CD"));
    EXPECT_EQ(sheet->selectionLabel()->text(), QStringLiteral("3 of 3 selected"));
    EXPECT_EQ(sheet->importButton()->text(), QStringLiteral("Import 3 Tracks"));
    // Select All is disabled while every track is already included.
    EXPECT_FALSE(sheet->selectAllButton()->isEnabled());

    // Unchecking rows 0 and 2 leaves one of three, and the button switches to the singular
    // "Track".
    rows[0]->includeBox()->click();
    rows[2]->includeBox()->click();
    EXPECT_EQ(sheet->importButton()->text(), QStringLiteral("Import 1 Track"));
    EXPECT_EQ(sheet->selectionLabel()->text(), QStringLiteral("1 of 3 selected"));
    QTest::mouseClick(sheet->selectNoneButton(), Qt::LeftButton);
    // With nothing selected the button drops its count and cannot start an import.
    EXPECT_EQ(sheet->importButton()->text(), QStringLiteral("Import"));
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    EXPECT_FALSE(sheet->selectNoneButton()->isEnabled());
    QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
    EXPECT_TRUE(rows[0]->includeBox()->isChecked());

    // Album falls back to the disc's name: an artist alone enables the lookup.
    EXPECT_FALSE(sheet->findButton()->isEnabled());
    // Two spaces alone do not enable the lookup, yet the artist is kept untrimmed, as "  Band"
    // shows below.
    QTest::keyClicks(sheet->artistField(), QStringLiteral("  "));
    EXPECT_FALSE(sheet->findButton()->isEnabled());
    QTest::keyClicks(sheet->artistField(), QStringLiteral("Band"));
    EXPECT_TRUE(sheet->findButton()->isEnabled());
    EXPECT_EQ(sheet->logic().artist(), QStringLiteral("  Band"));
}

TEST_F(DiscImportSheetTest, AFolderWithoutTracksShowsWhyAndChangesNothingElse)
{
    // A folder with only a text file yields no rows and a status message, and the album already
    // typed is left alone.
    chooser.answer = {disc({QStringLiteral("readme.txt")})};
    QTest::keyClicks(sheet->albumField(), QStringLiteral("Kept"));
    QTest::mouseClick(sheet->sourceButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->trackRows().isEmpty());
    EXPECT_TRUE(sheet->statusLine()->isVisible());
    EXPECT_EQ(sheet->statusLine()->text(),
              QStringLiteral("No AIFF tracks were found. Select the audio CD as it appears in the file manager."));
    EXPECT_EQ(sheet->albumField()->text(), QStringLiteral("Kept"));
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    // Return reaches the sheet while Import is disabled, so the sheet neither closes nor runs an
    // import.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(imports.runs, 0);
}

TEST_F(DiscImportSheetTest, EscapeCancelsWithoutImporting)
{
    chooser.answer = {disc({QStringLiteral("1 Audio Track.aiff")})};
    QTest::mouseClick(sheet->sourceButton(), Qt::LeftButton);
    // Escape rejects the dialog with a disc loaded, leaving no job pending.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(imports.runs, 0);
    EXPECT_TRUE(player().pending.isEmpty());
}

TEST_F(DiscImportSheetTest, ReturnImportsTheIncludedTracksWithTheirNames)
{
    chooser.answer = {disc({QStringLiteral("1 Audio Track.aiff"), QStringLiteral("2 Audio Track.aiff")})};
    QTest::mouseClick(sheet->sourceButton(), Qt::LeftButton);
    QTest::keyClicks(sheet->albumField(), QStringLiteral("Record"));
    QTest::keyClicks(sheet->artistField(), QStringLiteral("Band"));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it itself to reach the sheet's handler; index 3 is the MP3 entry checked below.
    sheet->formatPicker()->setCurrentIndex(3);
    Q_EMIT sheet->formatPicker()->activated(3);
    sheet->coverBox()->setChecked(false);
    const auto rows = sheet->trackRows();
    // Selecting all first makes the typed text replace the track's name rather than extend it.
    rows[0]->nameField()->selectAll();
    QTest::keyClicks(rows[0]->nameField(), QStringLiteral("Opening"));
    rows[1]->nameField()->clear();
    // clear() does not emit textEdited either, so the test sends it; an emptied name falls back to
    // "Track 2" in the job.
    Q_EMIT rows[1]->nameField()->textEdited(QString());

    // Return in a track's name field accepts the whole sheet.
    QTest::keyClick(rows[0]->nameField(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // Both tracks go into a single job, whose disc map gives each URL its title, album and artist.
    ASSERT_EQ(player().pending.size(), 1);
    const ImportJob& job = player().pending.constFirst();
    ASSERT_EQ(job.urls.size(), 2);
    EXPECT_EQ(job.encoding, CDEncoding::mp3);
    EXPECT_EQ(job.disc.value(job.urls[0]).title, QStringLiteral("Opening"));
    EXPECT_EQ(job.disc.value(job.urls[1]).title, QStringLiteral("Track 2"));
    EXPECT_EQ(job.disc.value(job.urls[1]).album, QStringLiteral("Record"));
    EXPECT_EQ(job.disc.value(job.urls[1]).artist, QStringLiteral("Band"));
    // The chosen encoding is remembered in the window settings under "cdEncoding".
    EXPECT_EQ(windowSettings.raw(QStringLiteral("cdEncoding")).toString(), storedText(CDEncoding::mp3));
}

} // namespace
} // namespace lyrio::test
