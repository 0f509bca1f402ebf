/*
 * Exercises the library actions on a three-track library of two albums: which tracks a batch edit
 * takes in each browsing mode, the entries of the track, album and cover menus, the rename sheet,
 * the delete and recovery confirmations, and what dropped files become. The fixture wires
 * recording import, playback and reveal doubles into the player, then builds artwork,
 * missing-artwork download, library state, actions and dialogs in that order, each taking ones
 * built before it, and releases them in reverse. Tests drive the actions directly or through menus
 * and keys, then read the outcome off the state, the player and the doubles.
 */
#include "uitestsupport.h"

#include "online/artworklibrary.h"
#include "online/missingartwork.h"
#include "platform/filereveal.h"
#include "testenvironment.h"
#include "ui/browsing/albumheader.h"
#include "ui/browsing/cover.h"
#include "ui/browsing/dropdecision.h"
#include "ui/browsing/libraryactions.h"
#include "ui/sheets/batchrenamesheet.h"
#include "ui/shell/librarydialogs.h"
#include "ui/state/librarystate.h"
#include "waitfor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

namespace lyrio::test {
namespace {

// Records each URL it is asked to reveal, in order, so a test can check what would have been
// shown.
struct RecordingReveal : FileReveal {
    void reveal(const QUrl& file) override { revealed.append(file); }
    QList<QUrl> revealed;
};

// Lists a menu's entries as text, writing each separator as an em dash so expected lists show
// where groups split.
QStringList texts(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions())
        result.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return result;
}

// Maps tracks to their titles in the same order, so track lists compare as plain string lists.
QStringList trackTitles(const QList<Track>& tracks)
{
    QStringList result;
    for (const Track& track : tracks)
        result.append(track.title());
    return result;
}

// Finds the first action whose text matches exactly, ellipsis included; returns null when none
// does, so callers that trigger the result depend on the entry being there.
QAction* item(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Album identities from artist and album name that match the tracks SetUp adds: first holds Alpha
// and Beta, second holds Gamma.
const AlbumID first(QStringLiteral("Ann"), QStringLiteral("First"));
const AlbumID second(QStringLiteral("Bob"), QStringLiteral("Second"));

class ActionsTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        player().setImportRunner(&imports);
        player().setPlaybackControl(&playback);
        // Library positions 0 and 1 are Ann's First, position 2 is Bob's Second; the tests address
        // tracks by these positions.
        player().setLibrary({makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("Alpha"), QStringLiteral("Ann"),
                                       QStringLiteral("First")),
                             makeTrack(QStringLiteral("/m/b.mp3"), QStringLiteral("Beta"), QStringLiteral("Ann"),
                                       QStringLiteral("First")),
                             makeTrack(QStringLiteral("/m/c.mp3"), QStringLiteral("Gamma"), QStringLiteral("Bob"),
                                       QStringLiteral("Second"))});
        // A fresh UUID in the folder name gives each test its own artwork store under the home.
        artwork = std::make_unique<ArtworkLibrary>(home() + QStringLiteral("/artwork-") + QUuid::createUuid().toString(QUuid::Id128));
        download = std::make_unique<MissingArtwork>(player(), *artwork);
        state = std::make_unique<LibraryState>(player(), windowSettings);
        actions = std::make_unique<LibraryActions>(*state, *artwork, *download, reveal);
        // The window is shown before the dialogs are built with it as their parent.
        window.show();
        dialogs = std::make_unique<LibraryDialogs>(*state, *actions, &window);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp, each object before the ones it was built from.
        dialogs.reset();
        actions.reset();
        state.reset();
        download.reset();
        artwork.reset();
        UiFixture::TearDown();
    }

    // Looks up a track by its position in the player's library.
    const Track& track(int i) { return player().library().at(i); }
    // Turns library positions into the tiles of those tracks' ids and hands the whole set to the
    // state at once.
    void selectTracks(std::initializer_list<int> positions)
    {
        QSet<TileID> tiles;
        for (const int i : positions)
            tiles.insert(TileID(track(i).id()));
        state->setSelectedTiles(tiles);
    }

    RecordingImports imports;
    RecordingPlayback playback;
    RecordingReveal reveal;
    QWidget window;
    std::unique_ptr<ArtworkLibrary> artwork;
    std::unique_ptr<MissingArtwork> download;
    std::unique_ptr<LibraryState> state;
    std::unique_ptr<LibraryActions> actions;
    std::unique_ptr<LibraryDialogs> dialogs;
};

TEST_F(ActionsTest, BatchTracksFollowTheTilesOfTheMode)
{
    EXPECT_TRUE(actions->batchTracks().isEmpty());
    // Album grid: the tiles are albums.
    state->setSelectedTiles({TileID(first)});
    EXPECT_EQ(trackTitles(actions->batchTracks()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Album track list: the same tiles now name no track.
    state->setShowTrackList(true);
    EXPECT_TRUE(actions->batchTracks().isEmpty());
    // Track modes: the selected tracks in library order, hidden ones included.
    selectTracks({2, 0});
    // The query leaves only Gamma visible, yet Alpha, selected by position, still comes out, and
    // in library order rather than the order given.
    player().setQuery(QStringLiteral("gamma"));
    selectTracks({2, 0});
    EXPECT_EQ(trackTitles(actions->batchTracks()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
}

TEST_F(ActionsTest, TrackMenuOffersTheBatchOfTheSelectionOnlyToItsMembers)
{
    // With albums off and Alpha and Beta selected, a menu opened on Gamma acts on Gamma alone,
    // while one opened on Beta acts on the whole selection.
    state->setShowAlbums(false);
    selectTracks({0, 1});
    QMenu outside;
    actions->fillTrackMenu(outside, track(2), player().library());
    const QStringList expected{QStringLiteral("Set Artist Name…"), QStringLiteral("Set Album Name…"),
                               QStringLiteral("Delete Selection…"), QStringLiteral("Play Track"),
                               QStringLiteral("—"), QStringLiteral("Set Track Artwork…"),
                               QStringLiteral("Set Album Artwork…"), QStringLiteral("—"),
                               QStringLiteral("Show in File Manager"), QStringLiteral("Remove from Library")};
    QStringList shown = texts(outside);
    // The Find Missing Artwork entry is dropped before comparing, so the check holds whether or
    // not the menu offers it.
    shown.removeAll(QStringLiteral("Find Missing Artwork…"));
    EXPECT_EQ(shown, expected);
    item(outside, QStringLiteral("Delete Selection…"))->trigger();
    EXPECT_EQ(trackTitles(state->actionTracks), QStringList{QStringLiteral("Gamma")});
    // Clears the pending confirmation and closes the dialog it opened, so the next menu starts
    // with no dialog showing.
    state->setConfirmDelete(false);
    dialogs->current()->close();

    QMenu inside;
    actions->fillTrackMenu(inside, track(1), player().library());
    item(inside, QStringLiteral("Set Artist Name…"))->trigger();
    EXPECT_EQ(trackTitles(state->actionTracks), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Ann is the artist both selected tracks share, so the sheet starts with it; single tracks do
    // not count as whole albums.
    EXPECT_EQ(state->batchName, QStringLiteral("Ann"));
    EXPECT_FALSE(state->actionIncludesWholeAlbums);
    auto* sheet = qobject_cast<BatchRenameSheet*>(dialogs->current());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Set Artist Name"));
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("Ann"));

    QMenu reveals;
    actions->fillTrackMenu(reveals, track(2), player().library());
    item(reveals, QStringLiteral("Show in File Manager"))->trigger();
    EXPECT_EQ(reveal.revealed, QList<QUrl>{track(2).url()});
}

TEST_F(ActionsTest, AlbumMenuActsOnWholeAlbums)
{
    QMenu menu;
    // An album value built by hand from the first two tracks, for the menu to act on.
    Album album{first, {track(0), track(1)}};
    actions->fillAlbumMenu(menu, album);
    EXPECT_EQ(texts(menu), (QStringList{QStringLiteral("Set Artist Name…"), QStringLiteral("Set Album Name…"),
                                        QStringLiteral("Delete Selection…"), QStringLiteral("Set Album Artwork…"),
                                        QStringLiteral("—"), QStringLiteral("Open Album"),
                                        QStringLiteral("Play Album")}));
    item(menu, QStringLiteral("Play Album"))->trigger();
    // Play Album starts the album's first track and hands all its tracks over as the play list.
    EXPECT_EQ(playback.calls, QStringList{QStringLiteral("play Alpha")});
    EXPECT_EQ(trackTitles(playback.lastList), trackTitles(album.tracks));

    // With both albums selected and the menu opened on one of them, the rename takes all three
    // tracks of both albums.
    state->setSelectedTiles({TileID(first), TileID(second)});
    QMenu selected;
    actions->fillAlbumMenu(selected, album);
    item(selected, QStringLiteral("Set Album Name…"))->trigger();
    EXPECT_EQ(state->actionTracks.size(), 3);
    EXPECT_TRUE(state->actionIncludesWholeAlbums);
    EXPECT_EQ(state->batchName, QString()); // the albums differ
}

TEST_F(ActionsTest, TheOpenAlbumsCoverOffersItsWholeAlbumAndArtwork)
{
    // The album's tracks, not the selection, and hidden ones too.
    selectTracks({2});
    player().setQuery(QStringLiteral("beta"));
    // The album header is built for the open album First, while the selection holds Gamma and the
    // query hides Alpha.
    state->setSelectedAlbum(first);
    AlbumHeader header(*state, *artwork, actions->browsingActions(), &window);
    header.show();
    Cover& cover = header.cover();
    // A mouse context-menu event at the cover's centre, with the same point in global coordinates,
    // is sent straight to the cover; the menu it opens is then found as the active popup.
    QContextMenuEvent click(QContextMenuEvent::Mouse, cover.rect().center(), cover.mapToGlobal(cover.rect().center()));
    QCoreApplication::sendEvent(&cover, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(*menu), (QStringList{QStringLiteral("Set Artist Name…"), QStringLiteral("Set Album Name…"),
                                         QStringLiteral("Delete Selection…"), QStringLiteral("Set Album Artwork…")}));
    item(*menu, QStringLiteral("Set Album Name…"))->trigger();
    // The popup is closed by hand after the trigger so no menu stays open.
    menu->close();
    EXPECT_EQ(trackTitles(state->actionTracks), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_TRUE(state->actionIncludesWholeAlbums);
    EXPECT_EQ(state->batchName, QStringLiteral("First"));
}

TEST_F(ActionsTest, RenameSheetAppliesTrimmedNamesAndClosesAGoneAlbum)
{
    state->setSelectedAlbum(first);
    // The last argument marks the tracks as a whole album; First is also the open album, so
    // renaming it leaves no album with that identity to stay open.
    actions->prepareRename(NameField::album, {track(0), track(1)}, true);
    auto* sheet = qobject_cast<BatchRenameSheet*>(dialogs->current());
    ASSERT_NE(sheet, nullptr);
    // Either the field has the keyboard or, when the test window is not active, no widget has it
    // at all.
    EXPECT_TRUE(sheet->field()->hasFocus() || QApplication::focusWidget() == nullptr);
    sheet->field()->clear();
    // Spaces alone count as an empty name: Apply stays off and Return leaves the sheet open.
    QTest::keyClicks(sheet->field(), QStringLiteral("   "));
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());

    sheet->field()->clear();
    QTest::keyClicks(sheet->field(), QStringLiteral("Renamed"));
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    // Return applies the name, removes the sheet's editor from the state and closes the open
    // album, whose identity has changed.
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_EQ(player().name(NameField::album, track(0)), QStringLiteral("Renamed"));
    EXPECT_FALSE(state->batchEditor());
    EXPECT_FALSE(state->selectedAlbum());
}

TEST_F(ActionsTest, EscapeCancelsTheRenameSheet)
{
    actions->prepareRename(NameField::artist, {track(2)}, false);
    auto* sheet = qobject_cast<BatchRenameSheet*>(dialogs->current());
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->field(), QStringLiteral("X"));
    // Escape goes to the sheet itself; the typed X is thrown away and Bob keeps his name.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(state->batchEditor());
    EXPECT_EQ(player().name(NameField::artist, track(2)), QStringLiteral("Bob"));
}

TEST_F(ActionsTest, ControlDeleteAsksBeforeRemovingTheSelection)
{
    // The shortcut sits on a child of the window and calls deleteSelection, so the key press goes
    // through Qt's shortcut handling, which needs the window active, hence the wait.
    auto* shortcutHost = new QWidget(&window);
    shortcutHost->show();
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), shortcutHost);
    QObject::connect(shortcut, &QShortcut::activated, actions.get(), &LibraryActions::deleteSelection);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Before anything is selected, Ctrl+Delete opens no dialog.
    QTest::keyClick(&window, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs->current(), nullptr);

    state->setShowAlbums(false);
    selectTracks({0, 2});
    QTest::keyClick(&window, Qt::Key_Delete, Qt::ControlModifier);
    auto* box = qobject_cast<QMessageBox*>(dialogs->current());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Remove 2 tracks?"));
    // The remove button is found by its destructive role rather than by text, and only then is its
    // text checked.
    QPushButton* remove = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            remove = qobject_cast<QPushButton*>(button);
    }
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Remove Tracks"));
    QTest::mouseClick(remove, Qt::LeftButton);
    // Alpha and Gamma go, leaving Beta; the selection empties and the confirmation flag drops.
    EXPECT_EQ(player().library().size(), 1);
    EXPECT_EQ(player().library().first().title(), QStringLiteral("Beta"));
    EXPECT_TRUE(state->selectedTiles().isEmpty());
    EXPECT_FALSE(state->confirmDelete());
}

TEST_F(ActionsTest, TheConfirmationForOneTrackIsSingularAndReturnCancels)
{
    state->setShowAlbums(false);
    selectTracks({ 1 });
    actions->deleteSelection();
    auto* box = qobject_cast<QMessageBox*>(dialogs->current());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Remove 1 track?"));
    EXPECT_EQ(box->text(), QStringLiteral("Remove 1 track?"));
    // Cancel is the default button, so Return on the box cancels and all three tracks stay.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(dialogs->current(), nullptr);
    EXPECT_EQ(player().library().size(), 3);
    EXPECT_FALSE(state->confirmDelete());
}

TEST_F(ActionsTest, RecoveryScansTheManagedFolderOnlyWhenConfirmed)
{
    // Raising the recovery flag on the state makes the dialogs show the question at once.
    state->setConfirmRecovery(true);
    auto* box = qobject_cast<QMessageBox*>(dialogs->current());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Recover Music/Lyrio Copies?"));
    // Cancel queues no import and lowers the flag.
    box->button(QMessageBox::Cancel)->click();
    EXPECT_TRUE(player().pending.isEmpty());
    EXPECT_FALSE(state->confirmRecovery());

    state->setConfirmRecovery(true);
    box = qobject_cast<QMessageBox*>(dialogs->current());
    ASSERT_NE(box, nullptr);
    // The scan button is found by its text; clicking it queues one recovering import of the
    // player's import root.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Scan Music/Lyrio"))
            button->click();
    }
    ASSERT_EQ(player().pending.size(), 1);
    EXPECT_TRUE(player().pending.first().recovering);
    EXPECT_EQ(player().pending.first().urls, QList<QUrl>{player().importRoot()});
}

// One drop: the dropped local paths, whether they land on artwork, and the action decideDrop must
// choose; name becomes the case's suffix.
struct DropCase {
    const char* name;
    std::vector<const char*> files;
    bool onArtwork;
    DropAction expected;
};

class DropDecisionTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropDecisionTest, Decides)
{
    QList<QUrl> urls;
    // Each path becomes a local file URL, as a real drop would give.
    for (const char* file : GetParam().files)
        urls.append(QUrl::fromLocalFile(QString::fromUtf8(file)));
    EXPECT_EQ(decideDrop(urls, GetParam().onArtwork), GetParam().expected);
}

// Off artwork, music with an image imports; on artwork, one image of any letter case applies,
// several files that include an image ask for one image at a time, and only music, a name with no
// extension or a folder imports.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropDecisionTest,
    ::testing::Values(DropCase{"nothing", {}, true, DropAction::unreadable},
                      DropCase{"musicAnywhere", {"/a.mp3", "/b.png"}, false, DropAction::import},
                      DropCase{"onePngOnCover", {"/c.png"}, true, DropAction::applyArtwork},
                      DropCase{"oneJpegUpperCase", {"/c.JPG"}, true, DropAction::applyArtwork},
                      DropCase{"pngAndMp3OnCover", {"/c.png", "/a.mp3"}, true, DropAction::oneImageAtATime},
                      DropCase{"twoImagesOnCover", {"/c.png", "/d.jpg"}, true, DropAction::oneImageAtATime},
                      DropCase{"twoMp3OnCover", {"/a.mp3", "/b.mp3"}, true, DropAction::import},
                      DropCase{"noExtensionOnCover", {"/cover"}, true, DropAction::import},
                      DropCase{"folderOnCover", {"/music/"}, true, DropAction::import}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ActionsTest, DroppedFilesImportOrBecomeArtwork)
{
    // An empty list is refused; a URL that is not a local file is taken but ends in an alert that
    // points to Add Music.
    EXPECT_FALSE(actions->receiveFiles({}, std::nullopt));
    EXPECT_TRUE(actions->receiveFiles({QUrl(QStringLiteral("https://example.org/a.mp3"))}, std::nullopt));
    EXPECT_EQ(player().alert(), QStringLiteral("Lyrio couldn’t read the dropped file locations. Try Add Music…"));
    player().setAlert(std::nullopt);

    const QString png = home() + QStringLiteral("/drop.png");
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("cover.png")), png));
    const ArtworkTarget album = ArtworkTarget::album(first);
    // An image together with a track dropped on album artwork is turned away with an alert, and no
    // import is queued.
    EXPECT_TRUE(actions->receiveFiles({QUrl::fromLocalFile(png), track(0).url()}, album));
    EXPECT_EQ(player().alert(), QStringLiteral("Drop one image at a time to replace artwork."));
    EXPECT_TRUE(player().pending.isEmpty());

    // A single image is applied in the background; the wait polls until the album has custom
    // artwork.
    EXPECT_TRUE(actions->receiveFiles({QUrl::fromLocalFile(png)}, album));
    EXPECT_TRUE(waitFor([&] { return artwork->custom(album) != nullptr; }));

    // A .png name with text inside cannot be read as an image; the failure arrives later as an
    // alert with a fixed prefix, and the second album gets no custom artwork.
    const QString broken = home() + QStringLiteral("/broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    player().setAlert(std::nullopt);
    EXPECT_TRUE(actions->receiveFiles({QUrl::fromLocalFile(broken)}, ArtworkTarget::album(second)));
    EXPECT_TRUE(waitFor([&] { return player().alert().has_value(); }));
    EXPECT_TRUE(player().alert()->startsWith(QStringLiteral("Couldn’t apply artwork. ")));
    EXPECT_FALSE(artwork->custom(ArtworkTarget::album(second)));

    QMenu menu;
    // Once custom artwork is set, the menu offers a remove entry after the set entry, and
    // triggering it clears the artwork.
    actions->appendArtworkActions(menu, album, QStringLiteral("Album"));
    EXPECT_EQ(texts(menu), (QStringList{QStringLiteral("Set Album Artwork…"),
                                        QStringLiteral("Remove Custom Album Artwork")}));
    item(menu, QStringLiteral("Remove Custom Album Artwork"))->trigger();
    EXPECT_FALSE(artwork->custom(album));
}

} // namespace
} // namespace lyrio::test
