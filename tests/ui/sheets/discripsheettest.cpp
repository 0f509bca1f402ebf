/*
 * Runs the import sheet against disc images instead of folders: the drive finder and "Choose…"
 * both return a fixture cue file, while disc ID lookups and AccurateRip queries are answered by
 * routes on the LocalCatalog's local server. The library lives in a temporary folder of its own,
 * so a test can list every file a rip leaves behind. SetUp installs the standard settings store
 * before building the sheet, and TearDown clears it only after the sheet is gone. The tests follow
 * drive discovery, a full rip from reading to verdicts, and cancelling at two points, and one test
 * covers the read offset in the settings section.
 */
#include "../../cdimport/discanswers.h"
#include "localcatalog.h"
#include "testenvironment.h"
#include "waitfor.h"

#include "cdimport/discimport.h"
#include "cdimport/discsettings.h"
#include "library/player.h"
#include "online/artworklibrary.h"
#include "platform/memorysettingsstore.h"
#include "platform/openpanel.h"
#include "ui/sheets/discimportsheet.h"
#include "ui/sheets/discsection.h"
#include "ui/sheets/disctrackrow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lyrio::test {
namespace {

// Answers every open request with the stored URLs, so "Choose…" opens them without a dialog.
struct Chooser final : OpenPanel {
    QList<QUrl> run(const OpenPanelRequest&) override { return answer; }
    QList<QUrl> answer;
};

// Reads the name a screen reader gets, through QAccessible rather than the widget's own property.
QString accessibleName(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The sheet over a library in a folder of its own, its catalogue and the
// AccurateRip database on a local server, and disc images for drives.
class DiscRipSheetTest : public ::testing::Test, protected LocalCatalog {
protected:
    void SetUp() override
    {
        // The standard store is installed before the sheet is built, and AccurateRip is pointed at
        // the local server so that routes on dbarPath() answer its queries.
        SettingsStore::setStandard(&standard);
        sheetSettings.setText(DiscSettings::accurateRipKey(), server.baseAddress());
        // The artwork library and the sheet's logic share one catalogue, so both ask the same
        // server.
        artwork.setCatalog(&catalog);
        sheet = std::make_unique<DiscImportSheet>(player, artwork, chooser, sheetSettings);
        sheet->logic().setCatalog(&catalog);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    void TearDown() override
    {
        sheet.reset();
        // Cleared only after the sheet is destroyed, so nothing is left pointing at the standard
        // store once the fixture's members go.
        SettingsStore::setStandard(nullptr);
    }

    // Opens disc.cue through "Choose…", named by its disc ID, and waits for
    // the lookup.
    void chooseImage()
    {
        // The route must exist before the click starts the lookup; discAnswer(3) describes a
        // three-track release to match the three-track image.
        server.route(discIdPath, HttpResponse::json(discAnswer(3)));
        chooser.answer = { QUrl::fromLocalFile(fixture(QStringLiteral("disc.cue"))) };
        QTest::mouseClick(sheet->sourceButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return sheet->trackRows().size() == 3 && !sheet->logic().lookingUp(); }));
    }

    // Builds the server path of this disc's AccurateRip query from its IDs; it needs a disc to be
    // chosen first, since disc() is dereferenced.
    [[nodiscard]] QByteArray dbarPath() const { return '/' + sheet->logic().disc()->ids.accurateRipPath().toLatin1(); }

    // Gives one entry per row, empty where the progress line is hidden, so positions line up with
    // track rows.
    [[nodiscard]] QStringList progressTexts() const
    {
        QStringList texts;
        for (DiscTrackRow* row : sheet->trackRows())
            texts.append(row->progressLine()->isVisibleTo(sheet.get()) ? row->progressLine()->text() : QString());
        return texts;
    }

    // Lists every file under the library root, hidden ones and subfolders included, so a cancelled
    // rip can be shown to leave nothing.
    [[nodiscard]] QStringList managedFiles() const
    {
        QStringList files;
        QDirIterator it(rootFolder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    MemorySettingsStore standard;
    MemorySettingsStore libraryDefaults;
    MemorySettingsStore sheetSettings;
    QTemporaryDir artworkFolder { home() + QStringLiteral("/artwork-XXXXXX") };
    // Members are built in declaration order, so the library folder exists before the player is
    // built from its path, and the artwork folder before the artwork library.
    QTemporaryDir rootFolder { home() + QStringLiteral("/Lyrio-XXXXXX") };
    Player player { QUrl::fromLocalFile(rootFolder.path()), libraryDefaults };
    ArtworkLibrary artwork { artworkFolder.path() };
    Chooser chooser;
    std::unique_ptr<DiscImportSheet> sheet;
};

TEST_F(DiscRipSheetTest, ADriveWithADiscIsFoundWhileTheSheetAnswersAndOfferedBesideChoose)
{
    // The drive takes its time to answer; the sheet does not wait for it.
    const auto answer = std::make_shared<QSemaphore>();
    // The semaphore is shared so the finder's lambda keeps it alive, and the guard releases it on
    // any early return so that a blocked finder cannot outlive the test.
    const auto release = qScopeGuard([answer] { answer->release(); });
    const QString image = fixture(QStringLiteral("disc.cue"));
    sheet->logic().setDriveFinder([answer, image] {
        answer->acquire();
        return QStringList { image };
    });
    sheet->logic().findDrives();
    // Typing still works while the finder is blocked on the semaphore, which shows the sheet never
    // waits for the drive.
    QTest::keyClicks(sheet->albumField(), QStringLiteral("Typed"));
    EXPECT_EQ(sheet->logic().album(), QStringLiteral("Typed"));
    EXPECT_TRUE(sheet->driveButtons().isEmpty());
    // Releasing the semaphore lets the finder answer; its drive button then appears without a
    // restart.
    answer->release();
    ASSERT_TRUE(waitFor([&] { return sheet->driveButtons().size() == 1; }));

    QPushButton* drive = sheet->driveButtons().first();
    EXPECT_EQ(drive->text(), QStringLiteral("Audio CD"));
    EXPECT_EQ(accessibleName(drive), QStringLiteral("Read the audio CD in disc.cue"));
    EXPECT_FALSE(drive->icon().isNull());
    // On the keyboard's way just before "Choose…"; Space reads its disc.
    drive->setFocus();
    QTest::keyClick(drive, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sheet->sourceButton());
    QTest::keyClick(sheet->sourceButton(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), drive);
    // Routed before Space so the lookup started by reading the drive finds its answer.
    server.route(discIdPath, HttpResponse::json(discAnswer(3)));
    QTest::keyClick(drive, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return sheet->trackRows().size() == 3 && !sheet->logic().lookingUp(); }));
    // The disc ID named this very disc: its release is applied.
    EXPECT_EQ(sheet->trackRows()[1]->nameField()->text(), QStringLiteral("Song 2"));
    EXPECT_EQ(sheet->statusLine()->text(), QStringLiteral("Track names loaded from MusicBrainz."));
    EXPECT_EQ(sheet->importButton()->text(), QStringLiteral("Import 3 Tracks"));
}

TEST_F(DiscRipSheetTest, EachTrackTellsWhereItStandsThenItsVerdict)
{
    chooseImage();
    const DiscIds ids = sheet->logic().disc()->ids;
    server.route(dbarPath(),
        HttpResponse::withStatus(200, dbarBlock(ids, { { 7, pinnedV1[0] }, { 9, pinnedV1[1] }, { 4, 0x1234 } })));
    // Unchecking the cover box keeps the rip from fetching artwork.
    QTest::mouseClick(sheet->coverBox(), Qt::LeftButton);
    EXPECT_FALSE(sheet->logic().fetchCover());

    // Every line the first track showed while the disc was read.
    QStringList seen;
    // Records the first row's line only when it changes, so the list is every distinct step it
    // passed through.
    QObject::connect(&sheet->logic().rip(), &DiscRipImport::progressChanged, sheet.get(), [&] {
        const QString text = progressTexts().value(0);
        if (seen.isEmpty() || seen.last() != text)
            seen.append(text);
    });
    QTest::keyClick(sheet->trackRows()[0]->nameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays while the disc is read";
    EXPECT_EQ(sheet->importButton()->text(), QStringLiteral("Importing…"));
    EXPECT_EQ(sheet->subtitle()->text(), QStringLiteral("Reading disc.cue"));
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    EXPECT_FALSE(sheet->albumField()->isEnabled());
    EXPECT_TRUE(sheet->trackRows()[0]->nameField()->isReadOnly());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    // Reading, verifying and encoding three tracks may take a while, so the wait is up to 60
    // seconds.
    ASSERT_TRUE(waitFor([&] { return !sheet->logic().rip().running(); }, 60000));

    for (const char* step : { "Reading", "Verifying", "Encoding" })
        EXPECT_TRUE(seen.contains(QString::fromLatin1(step))) << step << ": " << qPrintable(seen.join(u','));
    const QStringList verdicts { QStringLiteral("Accurately ripped (confidence 7)"),
        QStringLiteral("Accurately ripped (confidence 9)"), QStringLiteral("Mismatch") };
    EXPECT_EQ(progressTexts(), verdicts);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(accessibleName(sheet->trackRows()[i]->progressLine()), verdicts[i]);
    EXPECT_EQ(sheet->statusLine()->text(), QStringLiteral("Imported 3 of 3 CD tracks."));
    EXPECT_EQ(sheet->subtitle()->text(), QStringLiteral("Read from disc.cue"));
    EXPECT_EQ(player.library().size(), 3);
    EXPECT_FALSE(player.alert()) << "no second message over the window";

    // Every control a screen reader meets has a name.
    for (QWidget* widget : sheet->findChildren<QWidget*>()) {
        // Only controls the sheet shows and that Tab can reach are checked.
        if (widget->isVisibleTo(sheet.get()) && (widget->focusPolicy() & Qt::TabFocus)) {
            EXPECT_FALSE(accessibleName(widget).isEmpty()) << widget->metaObject()->className();
        }
    }
    EXPECT_FALSE(sheet->cancelButton()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->importButton()->text(), QStringLiteral("Done"));
    // Once the rip ends, focus moves to "Done", so Return closes the sheet as accepted.
    EXPECT_EQ(QApplication::focusWidget(), sheet->importButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(DiscRipSheetTest, CancellingAtAnyTimeKeepsNothingAndCloses)
{
    chooseImage();
    // Escape at once, while the disc is read; Cancel once every copy is
    // made and the database is still asked.
    HttpResponse late = HttpResponse::withStatus(404);
    // Five seconds is longer than the four-second wait for the sheet to close, so cancelling must
    // not wait for the AccurateRip answer.
    late.delay = std::chrono::milliseconds(5000);
    server.route(dbarPath(), late);
    // The same sheet is reused for both passes, so it is shown again before each Return.
    for (const bool afterCopies : { false, true }) {
        SCOPED_TRACE(afterCopies ? "after the copies" : "while reading");
        sheet->show();
        QTest::keyClick(sheet.get(), Qt::Key_Return);
        ASSERT_TRUE(sheet->logic().rip().running());
        if (afterCopies) {
            // All three rows show "Done" once every copy is made, while the delayed AccurateRip
            // query is still open.
            ASSERT_TRUE(waitFor([&] { return progressTexts() == QStringList(3, QStringLiteral("Done")); }));
            EXPECT_EQ(sheet->statusLine()->text(), QStringLiteral("Checking the copies with AccurateRip…"));
            EXPECT_FALSE(managedFiles().isEmpty());
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        } else {
            QTest::keyClick(sheet.get(), Qt::Key_Escape);
        }
        // The sheet may already have closed by this point, so the "Cancelling…" state is checked
        // only while it is still visible.
        if (sheet->isVisible()) {
            EXPECT_EQ(sheet->statusLine()->text(), QStringLiteral("Cancelling…"));
            EXPECT_FALSE(sheet->cancelButton()->isEnabled());
        }
        ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 4000));
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
        EXPECT_FALSE(sheet->logic().rip().running());
        // Copies already written are removed, so neither the library folder nor the player keeps
        // any track.
        EXPECT_TRUE(managedFiles().isEmpty()) << qPrintable(managedFiles().join(u' '));
        EXPECT_TRUE(player.library().isEmpty());
    }
}

TEST(DiscSection, TheDrivesReadOffsetIsEnteredAndSaved)
{
    MemorySettingsStore settings;
    // The stored offset of 6 is set before the section is built, so the box starts at it.
    settings.setNumber(DiscSettings::readOffsetKey(), 6);
    DiscSection section(settings);
    section.show();
    EXPECT_EQ(section.title(), QStringLiteral("Audio CDs"));
    QSpinBox* offset = section.offsetBox();
    EXPECT_EQ(offset->value(), 6);
    EXPECT_EQ(accessibleName(offset), QStringLiteral("Drive read offset"));
    offset->setFocus();
    offset->selectAll();
    // Each edit is saved at once: after typing, the settings already read -48, and one Up step
    // makes it -47.
    QTest::keyClicks(offset, QStringLiteral("-48"));
    EXPECT_EQ(DiscSettings::read(settings).readOffset, -48);
    QTest::keyClick(offset, Qt::Key_Up);
    EXPECT_EQ(DiscSettings::read(settings).readOffset, -47);
    // Five sectors at most either way.
    offset->selectAll();
    // An out-of-range entry is not stored as typed; the saved offset stays no larger than
    // largestReadOffset.
    QTest::keyClicks(offset, QStringLiteral("9999"));
    EXPECT_LE(DiscSettings::read(settings).readOffset, DiscSettings::largestReadOffset);
}

} // namespace
} // namespace lyrio::test
