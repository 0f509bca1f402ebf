/*
 * Drives the main window end to end through the WindowTest fixture. Each test builds the window
 * with window(), usually loads a small library with addLibrary(), and then acts through the
 * player, the library state, menu actions, clicks, key presses and drag events. It then checks
 * which content the view shows, the toolbar and playback bar, and the values written to
 * windowSettings. Recording members of the fixture (playback calls and ticks, chooseFilesCalls,
 * the player's pending imports) show what the window asked for without real playback or dialogs.
 * Calling window() again after closeWindow() shows what a new window takes from the stored
 * settings, which is how remembering between runs is checked.
 */
#include "windowfixture.h"

#include "eventcounter.h"

#include "online/artworklibrary.h"
#include "online/missingartwork.h"
#include "platform/colorscheme.h"
#include "platform/filereveal.h"
#include "testenvironment.h"
#include "ui/browsing/browsinggeometry.h"
#include "ui/browsing/browsingregion.h"
#include "ui/browsing/browsingview.h"
#include "ui/controls/editablename.h"
#include "ui/controls/iconbutton.h"
#include "ui/controls/palette.h"
#include "ui/playback/playbackbar.h"
#include "ui/playback/playbackposition.h"
#include "ui/shell/alertpresenter.h"
#include "ui/shell/appearancecontroller.h"
#include "ui/shell/dropoverlay.h"
#include "ui/shell/emptylibraryview.h"
#include "ui/shell/libraryview.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/openedfiles.h"
#include "ui/shell/toolbar.h"
#include "ui/state/librarystate.h"
#include "waitfor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace lyrio::test {
namespace {

TEST_F(WindowTest, OpensWithTheDefaultsOfAFirstLaunch)
{
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Lyrio"));
    // The width the window can shrink to is the larger of its own hint and the view's minimum; 670
    // is also the narrowest width NothingOverlapsAtAnyWidth lays out.
    EXPECT_EQ(window().minimumSizeHint().expandedTo(view().minimumSize()).width(), 670);
    EXPECT_TRUE(state().showAlbums());
    EXPECT_FALSE(state().showTrackList());
    // Divider defaults are fractions; LibraryStateTest expects the same 0.55 and 0.78 when the
    // stored values are malformed.
    EXPECT_DOUBLE_EQ(state().firstDivider(), 0.55);
    EXPECT_DOUBLE_EQ(state().secondDivider(), 0.78);
    EXPECT_EQ(view().currentContent(), view().emptyLibraryView());
}

TEST_F(WindowTest, ContentFollowsTheLibraryAndTheSearch)
{
    window();
    addLibrary();
    EXPECT_EQ(view().currentContent(), view().browsingRegion());
    // A query that matches no track swaps the browsing region for the no-match view, whose only
    // button clears the query and brings the region back.
    player().setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(view().currentContent(), static_cast<QWidget*>(view().noMatchView()));
    auto* clear = view().noMatchView()->findChild<QPushButton*>();
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(player().query(), QString());
    EXPECT_EQ(view().currentContent(), view().browsingRegion());
}

TEST_F(WindowTest, ARestoreUnderWayShowsNeitherAnEmptyLibraryNorNoMatch)
{
    // Stored paths under the library key give restore() something to load, so restoring() holds
    // until the import ends.
    defaults.setTextList(Player::libraryKey(), { QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3") });
    window();
    player().restore();
    ASSERT_TRUE(player().restoring());
    // True only while none of the three usual contents is up: during a restore neither an empty
    // library nor a missing match is known yet.
    const auto blank = [this] {
        QWidget* shown = view().currentContent();
        return shown != view().emptyLibraryView() && shown != static_cast<QWidget*>(view().noMatchView())
            && shown != view().browsingRegion();
    };
    EXPECT_TRUE(blank());
    player().setQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(blank()) << "no match yet is not no match";
    player().setQuery(QString());

    // The saved files were all gone: now the library is known to be empty.
    player().setImporting(false);
    // Ending the import ends the restore, and only then may the empty-library view appear.
    EXPECT_FALSE(player().restoring());
    EXPECT_EQ(view().currentContent(), view().emptyLibraryView());
}

TEST_F(WindowTest, ClosingTheWindowMidRenameSavesTheDraft)
{
    window();
    addLibrary();
    // Flushing first gives the grid its items, so item 0 exists to rename.
    view().browsingRegion()->flush();
    BrowsingView& grid = *view().browsingRegion()->view();
    // The typed text stays an uncommitted draft in the editor; nothing has been saved when the
    // window closes.
    grid.renameItem(0, NameField::album);
    ASSERT_NE(grid.nameEditor(), nullptr);
    QTest::keyClicks(grid.nameEditor(), QStringLiteral("Premier"));
    // The save comes while the widgets go; the state it reaches is whole.
    closeWindow();
    // The draft lands on the first library track's album name.
    EXPECT_EQ(player().name(NameField::album, player().library().first()), QStringLiteral("Premier"));
}

TEST_F(WindowTest, AddMusicButtonsOpenTheFileChooser)
{
    window();
    // The empty-library button and the menu action both reach the same file chooser, so the
    // counter reads 2.
    auto* add = view().emptyLibraryView()->findChild<QPushButton*>();
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    window().addMusicAction()->trigger();
    EXPECT_EQ(chooseFilesCalls, 2);
    EXPECT_EQ(window().addMusicAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

// Download artwork is enabled only while the library has tracks and no import runs, and it follows
// each change at once.
TEST_F(WindowTest, DownloadArtworkNeedsTracksAndNoImport)
{
    QAction* download = window().downloadArtworkAction();
    EXPECT_FALSE(download->isEnabled());
    addLibrary();
    EXPECT_TRUE(download->isEnabled());
    player().setImporting(true);
    EXPECT_FALSE(download->isEnabled());
    player().setImporting(false);
    EXPECT_TRUE(download->isEnabled());
}

TEST_F(WindowTest, PlaybackMenuReadsPauseWhilePlayingWithoutSelection)
{
    QAction* play = window().playAction();
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    player().setPlaying(true);
    EXPECT_EQ(play->text(), QStringLiteral("Pause"));
    addLibrary();
    // With a track selected the action reads Play again even while playing, yet triggering it
    // still sends a single toggle.
    player().setSelected(player().library().first());
    EXPECT_EQ(play->text(), QStringLiteral("Play"));
    play->trigger();
    EXPECT_EQ(playback.calls, QStringList { QStringLiteral("toggle") });
}

// Processes pending events first so a palette change posted by the appearance switch has landed
// before the palette is mapped back to an Appearance.
Appearance shown(QWidget& widget)
{
    QCoreApplication::processEvents();
    return appearanceOf(widget.palette());
}

TEST_F(WindowTest, AppearanceItemsSwitchAtOnceAndAreStored)
{
    // The three items act as one exclusive group: triggering one checks it, unchecks the others
    // and writes its text under nightShift at once.
    const QList<QAction*> items = window().appearanceActions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Light Shift: Follow System"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(shown(view()), Appearance::light);

    items[2]->trigger();
    EXPECT_EQ(windowSettings.text(QStringLiteral("nightShift")), QStringLiteral("Always Off"));
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_EQ(shown(view()), Appearance::dark);

    // Choosing the checked item keeps it checked.
    items[2]->trigger();
    EXPECT_TRUE(items[2]->isChecked());

    items[0]->trigger();
    scheme.set(true);
    EXPECT_EQ(shown(view()), Appearance::dark);
    scheme.set(false);
    EXPECT_EQ(shown(view()), Appearance::light);
}

TEST_F(WindowTest, UnknownStoredAppearanceFollowsTheSystem)
{
    // Both an unrecognised text and a number under nightShift read as NightShift::system; the
    // second case needs a new controller because it reads the setting when built.
    windowSettings.setText(QStringLiteral("nightShift"), QStringLiteral("Follow macOS"));
    EXPECT_TRUE(window().appearanceActions()[0]->isChecked());
    windowSettings.setNumber(QStringLiteral("nightShift"), 3);
    AppearanceController again(scheme, windowSettings);
    EXPECT_EQ(again.nightShift(), NightShift::system);
}

TEST_F(WindowTest, SearchFieldFiltersAndEscapeClosesIt)
{
    window();
    addLibrary();
    QLineEdit* field = view().toolbar()->searchField();
    EXPECT_FALSE(field->isVisible());
    // The Search button reveals the hidden field with focus at a fixed width of 116.
    QTest::mouseClick(buttonLabelled(view(), QStringLiteral("Search")), Qt::LeftButton);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->width(), 116);

    // Typing filters live: of the fixture library, only one track matches "gam".
    QTest::keyClicks(field, QStringLiteral("gam"));
    EXPECT_EQ(player().query(), QStringLiteral("gam"));
    EXPECT_EQ(player().tracks().size(), 1);

    // Escape clears the query, hides the field, ends searching and brings the Search button back.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(player().query(), QString());
    EXPECT_FALSE(field->isVisible());
    EXPECT_FALSE(state().searching());
    EXPECT_NE(buttonLabelled(view(), QStringLiteral("Search")), nullptr);
}

TEST_F(WindowTest, HomeShowsEveryTrackUnfilteredFromTheTop)
{
    window();
    addLibrary();
    // Sets up every kind of narrowing Home must undo: an open album, a search with a query, a tile
    // selection, and the two QUuid request tokens to compare afterwards.
    state().setSelectedAlbum(AlbumID(QStringLiteral("Ann"), QStringLiteral("First")));
    QTest::mouseClick(buttonLabelled(view(), QStringLiteral("Search")), Qt::LeftButton);
    QTest::keyClicks(view().toolbar()->searchField(), QStringLiteral("a"));
    state().setSelectedTiles({ TileID(player().library().first().id()) });
    const QUuid scroll = state().tracksScrollReset();
    const QUuid rename = state().renameRequest();

    QTest::mouseClick(buttonLabelled(view(), QStringLiteral("Home: Show All Tracks")), Qt::LeftButton);

    EXPECT_FALSE(state().showAlbums());
    EXPECT_FALSE(state().selectedAlbum());
    EXPECT_TRUE(state().selectedTiles().isEmpty());
    EXPECT_FALSE(state().searching());
    EXPECT_EQ(player().query(), QString());
    // Home must replace both tokens, since a changed QUuid is what these checks look for.
    EXPECT_NE(state().tracksScrollReset(), scroll);
    EXPECT_NE(state().renameRequest(), rename);
    EXPECT_FALSE(view().toolbar()->searchField()->isVisible());
}

TEST_F(WindowTest, BackButtonAndShortcutCloseTheOpenAlbum)
{
    window();
    addLibrary();
    // Back is disabled until an album is open; Ctrl+Up then closes it just as the button does.
    IconButton* back = buttonLabelled(view(), QStringLiteral("Back to Albums"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isEnabled());
    state().setSelectedAlbum(AlbumID(QStringLiteral("Ann"), QStringLiteral("First")));
    EXPECT_TRUE(back->isEnabled());
    QTest::keyClick(&window(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FALSE(state().selectedAlbum());
    EXPECT_TRUE(state().displaysAlbums());
}

TEST_F(WindowTest, ModeButtonLeavesAnOpenAlbumForTheAlbums)
{
    window();
    addLibrary();
    state().setSelectedAlbum(AlbumID(QStringLiteral("Ann"), QStringLiteral("First")));
    // While an album is open the mode button reads Show Albums; one click returns to the album
    // grid and flips its label, a second leaves album mode.
    IconButton* mode = buttonLabelled(view(), QStringLiteral("Show Albums"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->iconName(), QStringLiteral("opticaldisc"));
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_TRUE(state().displaysAlbums());
    EXPECT_EQ(mode->label(), QStringLiteral("Show Tracks"));
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_FALSE(state().showAlbums());
}

TEST_F(WindowTest, ReactionsToQueryAndImportChanges)
{
    window();
    addLibrary();
    const AlbumID first(QStringLiteral("Ann"), QStringLiteral("First"));
    state().setSelectedAlbum(first);
    state().setSelectedTiles({ TileID(player().library().first().id()) });

    // A query that still keeps a track of the open album leaves the album open but drops the tile
    // selection; one that keeps none closes the album.
    player().setQuery(QStringLiteral("alp")); // keeps a track of the open album
    EXPECT_EQ(state().selectedAlbum(), first);
    EXPECT_TRUE(state().selectedTiles().isEmpty());

    player().setQuery(QStringLiteral("gamma")); // keeps none
    EXPECT_FALSE(state().selectedAlbum());

    state().setSelectedAlbum(first);
    state().setSearching(true);
    // A new import revision closes the album, ends searching and clears the query all at once.
    player().setImportRevision(player().importRevision() + 1);
    EXPECT_FALSE(state().selectedAlbum());
    EXPECT_FALSE(state().searching());
    EXPECT_EQ(player().query(), QString());
}

TEST_F(WindowTest, DragOfFilesShowsTheHighlightAndADropImports)
{
    window();
    QMimeData files;
    // A space and a '#' in the paths check that the URLs reach the import exactly as dropped.
    files.setUrls(
        { QUrl::fromLocalFile(QStringLiteral("/music/a b.mp3")), QUrl::fromLocalFile(QStringLiteral("/music/c#d")) });
    const QPoint centre = view().rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view().dropOverlay()->isVisible());

    QDragLeaveEvent leave;
    QApplication::sendEvent(&view(), &leave);
    EXPECT_FALSE(view().dropOverlay()->isVisible());

    // Enter is sent again so the drop follows an accepted enter, as in a real drag; the drop hides
    // the overlay and queues one import holding every URL.
    QApplication::sendEvent(&view(), &enter);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view(), &drop);
    EXPECT_FALSE(view().dropOverlay()->isVisible());
    ASSERT_EQ(player().pending.size(), 1);
    EXPECT_EQ(player().pending.first().urls, files.urls());
}

TEST_F(WindowTest, DataThatIsNotAFileIsRefused)
{
    window();
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QMimeData web;
    web.setUrls({ QUrl(QStringLiteral("https://example.org/a.mp3")) });
    // Plain text and a non-file URL are both refused at enter, show no overlay and queue nothing.
    for (QMimeData* data : { &text, &web }) {
        QDragEnterEvent enter(view().rect().center(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &enter);
        EXPECT_FALSE(enter.isAccepted());
        EXPECT_FALSE(view().dropOverlay()->isVisible());
    }
    EXPECT_TRUE(player().pending.isEmpty());
}

TEST_F(WindowTest, AlertShowsUntilDismissedAndALaterOneShowsAgain)
{
    window();
    // Dismissing the box with OK clears the player's alert; a later alert opens a new box rather
    // than reusing the old one.
    player().setAlert(QStringLiteral("First problem."));
    QMessageBox* box = view().alerts()->box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Lyrio"));
    EXPECT_EQ(box->text(), QStringLiteral("First problem."));
    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(player().alert());

    player().setAlert(QStringLiteral("Second problem."));
    ASSERT_NE(view().alerts()->box(), nullptr);
    EXPECT_NE(view().alerts()->box(), box);
    EXPECT_EQ(view().alerts()->box()->text(), QStringLiteral("Second problem."));
}

TEST_F(WindowTest, ClockTicksThePlayerOnlyWhilePlaying)
{
    window();
    EXPECT_FALSE(view().positionClockRunning());
    player().setPlaying(true);
    EXPECT_TRUE(view().positionClockRunning());
    // The position clock must tick playback at least twice within the given timeout while playing,
    // and stop once playing ends.
    EXPECT_TRUE(waitFor([&] { return playback.ticks >= 2; }, 5000));
    player().setPlaying(false);
    EXPECT_FALSE(view().positionClockRunning());
}

TEST_F(WindowTest, ClockStopsWhileTheWindowIsMinimisedAndCatchesUpOnReturn)
{
    window();
    player().setPlaying(true);
    ASSERT_TRUE(view().positionClockRunning());
    // Minimising stops the clock; showing the window again restarts it and ticks exactly once at
    // once to catch up, and hiding stops it again.
    window().showMinimized();
    EXPECT_FALSE(view().positionClockRunning());
    const int ticks = playback.ticks;
    window().showNormal();
    EXPECT_TRUE(view().positionClockRunning());
    EXPECT_EQ(playback.ticks, ticks + 1);
    window().hide();
    EXPECT_FALSE(view().positionClockRunning());
}

// The position row repaints several times a second while a track plays;
// the repaint stops at the playback bar and leaves the view beneath, with
// its glow over the whole window, alone.
TEST_F(WindowTest, ThePositionRowRepaintsWithoutTheViewBeneath)
{
    window();
    // The processEvents call settles the first paints before counting; each EventCounter then adds
    // one to its int per Paint event its widget receives.
    QSlider* position = view().playbackBar()->position()->slider();
    QApplication::processEvents();
    int viewPaints = 0;
    int positionPaints = 0;
    EventCounter viewCounter(QEvent::Paint, viewPaints);
    EventCounter positionCounter(QEvent::Paint, positionPaints);
    view().installEventFilter(&viewCounter);
    position->installEventFilter(&positionCounter);
    position->update();
    EXPECT_TRUE(waitFor([&] { return positionPaints > 0; }));
    EXPECT_EQ(viewPaints, 0);
}

TEST_F(WindowTest, TheDiscProgressLineCarriesTheCounts)
{
    window();
    // 3 of 12 tracks gives a bar value over maximum of 0.25; nullopt hides the bar.
    player().setDiscProgress(DiscProgress { 3, 12 });
    auto* bar = view().findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Importing CD · 3 of 12 tracks processed"));
    EXPECT_EQ(double(bar->value()) / bar->maximum(), 0.25);
    player().setDiscProgress(std::nullopt);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(WindowTest, ANarrowWindowLaysOutWithoutFailing)
{
    window();
    addLibrary();
    // At a width of 80, browsingGeometry gives a content width of 0 when its second argument is
    // false and 30 when it is true; the region resized to 80 then lays its content out at 0 wide.
    EXPECT_EQ(browsingGeometry(80, false).contentWidth, 0);
    EXPECT_EQ(browsingGeometry(80, true).contentWidth, 30);
    window().resize(100, 300);
    view().browsingRegion()->resize(80, 300);
    EXPECT_EQ(view().browsingRegion()->content()->width(), 0);
}

// The pairs of visible controls of `area` that overlap, by their class names.
QStringList overlaps(QWidget& area)
{
    // A leaf here is a widget visible within area, not a window itself, with no visible direct
    // children; containers are skipped because they always cover their own children.
    QList<QWidget*> leaves;
    for (QWidget* widget : area.findChildren<QWidget*>()) {
        const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool leaf
            = std::none_of(children.cbegin(), children.cend(), [&](QWidget* c) { return c->isVisibleTo(&area); });
        if (leaf && widget->isVisibleTo(&area) && !widget->isWindow())
            leaves.append(widget);
    }
    QStringList found;
    // Each unordered pair is compared once, j after i, with both rectangles mapped into area's
    // coordinates; each hit is named by class and accessible name.
    for (qsizetype i = 0; i < leaves.size(); ++i) {
        for (qsizetype j = i + 1; j < leaves.size(); ++j) {
            const QRect a(leaves[i]->mapTo(&area, QPoint()), leaves[i]->size());
            const QRect b(leaves[j]->mapTo(&area, QPoint()), leaves[j]->size());
            if (a.intersects(b))
                found.append(QString::fromLatin1(leaves[i]->metaObject()->className()) + QStringLiteral(" ")
                    + leaves[i]->accessibleName() + QStringLiteral(" / ")
                    + QString::fromLatin1(leaves[j]->metaObject()->className()) + QStringLiteral(" ")
                    + leaves[j]->accessibleName());
        }
    }
    return found;
}

TEST_F(WindowTest, NothingOverlapsAtAnyWidth)
{
    window();
    addLibrary();
    player().setCurrent(makeTrack(QStringLiteral("/m/long.mp3"), QStringLiteral("A Rather Long Title Indeed"),
        QStringLiteral("Some Artist With A Long Name"), QStringLiteral("An Album Whose Name Goes On")));
    // Both search states are tried at each width from the 670 minimum to 1600; processEvents lets
    // the layout settle, and joining the hits into one string makes a failure list every overlap.
    for (const bool searching : { false, true }) {
        state().setSearching(searching);
        for (const int width : { 670, 700, 760, 880, 1200, 1600 }) {
            window().resize(width, 710);
            QCoreApplication::processEvents();
            EXPECT_EQ(overlaps(*view().toolbar()).join(QStringLiteral("; ")).toStdString(), "")
                << width << (searching ? " searching" : "");
            EXPECT_EQ(overlaps(*view().playbackBar()).join(QStringLiteral("; ")).toStdString(), "") << width;
        }
    }
}

TEST_F(WindowTest, SizePlaceAndFullScreenAreRememberedForTheNextRun)
{
    // A first launch opens at 880 by 710; moves and resizes are written to windowSettings as they
    // happen.
    EXPECT_EQ(window().size(), QSize(880, 710));
    EXPECT_FALSE(window().isFullScreen());
    window().move(40, 30);
    window().resize(900, 720);
    EXPECT_EQ(windowSettings.number(QStringLiteral("windowX")), 40);
    EXPECT_EQ(windowSettings.number(QStringLiteral("windowY")), 30);
    EXPECT_EQ(windowSettings.number(QStringLiteral("windowWidth")), 900);
    EXPECT_EQ(windowSettings.number(QStringLiteral("windowHeight")), 720);

    // Full screen is remembered, but the frame stays the one to come back to.
    window().fullScreenAction()->trigger();
    ASSERT_TRUE(window().isFullScreen());
    EXPECT_EQ(windowSettings.boolean(QStringLiteral("windowFullScreen")), true);
    // Full screen leaves the stored frame at 900 wide, the size to come back to.
    EXPECT_EQ(windowSettings.number(QStringLiteral("windowWidth")), 900);

    // The rebuilt window comes back full screen with its action checked; leaving full screen
    // stores false, and the next rebuild returns to the saved frame and place.
    closeWindow();
    EXPECT_TRUE(window().isFullScreen());
    EXPECT_TRUE(window().fullScreenAction()->isChecked());
    window().fullScreenAction()->trigger();
    ASSERT_FALSE(window().isFullScreen());
    EXPECT_EQ(windowSettings.boolean(QStringLiteral("windowFullScreen")), false);

    closeWindow();
    EXPECT_FALSE(window().isFullScreen());
    EXPECT_EQ(window().size(), QSize(900, 720));
    EXPECT_EQ(window().pos(), QPoint(40, 30));
}

TEST_F(WindowTest, MalformedOrUnreachableFramesGiveTheDefaultOne)
{
    // Each row holds raw values written with setRaw, bypassing the typed setters: text, a negative
    // size, an oversized height, NaN, a non-boolean full screen flag, and a place where no screen
    // is.
    struct Case {
        QVariant x, y, width, height, fullScreen;
    };
    const QString text = QStringLiteral("wide");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { 10.0, 10.0, text, 600.0, text },
        { 10.0, 10.0, -5.0, 600.0, 1.0 },
        { 10.0, 10.0, 700.0, 1e9, QVariant() },
        { 10.0, 10.0, nan, 600.0, QStringList { QStringLiteral("true") } },
        // Where no screen is now, as after a second monitor was unplugged.
        { 30000.0, 30000.0, QVariant(), QVariant(), QVariant() },
    };
    for (const Case& c : cases) {
        windowSettings.setRaw(QStringLiteral("windowX"), c.x);
        windowSettings.setRaw(QStringLiteral("windowY"), c.y);
        windowSettings.setRaw(QStringLiteral("windowWidth"), c.width);
        windowSettings.setRaw(QStringLiteral("windowHeight"), c.height);
        windowSettings.setRaw(QStringLiteral("windowFullScreen"), c.fullScreen);
        // Every row must give the default 880 by 710 frame, not full screen, and an x below the
        // stored 30000.
        EXPECT_EQ(window().size(), QSize(880, 710)) << qPrintable(c.width.toString());
        EXPECT_FALSE(window().isFullScreen());
        EXPECT_LT(window().x(), 30000);
        // Closing the window makes the next window() read the next row.
        closeWindow();
    }
}

TEST_F(WindowTest, PreferencesOpenOnceFromTheEditMenuAndItsShortcut)
{
    EXPECT_EQ(window().preferencesWindow(), nullptr);
    // Ctrl+Comma opens preferences with two sections, Loudness then Library.
    QTest::keyClick(&window(), Qt::Key_Comma, Qt::ControlModifier);
    PreferencesWindow* preferences = window().preferencesWindow();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(preferences->isVisible());
    EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Preferences"));
    QStringList titles;
    for (const PreferencesSection* section : preferences->sections())
        titles.append(section->title());
    EXPECT_EQ(titles, (QStringList { QStringLiteral("Loudness"), QStringLiteral("Library") }));
    // Asked again, the same window comes forward.
    window().preferencesAction()->trigger();
    EXPECT_EQ(window().preferencesWindow(), preferences);
    preferences->close();
    // Clearing of the pointer after close is awaited rather than checked at once.
    EXPECT_TRUE(waitFor([&] { return window().preferencesWindow() == nullptr; }));
}

TEST_F(WindowTest, EachOpenedFileIsAddedOnItsOwn)
{
    // Relative names resolve against the given folder, ".." is folded away and file URLs are
    // decoded, as the expected list shows.
    const QList<QUrl> urls = openedFileUrls(
        { QStringLiteral("a.mp3"), QStringLiteral("/x/../b.m4a"), QStringLiteral("file:///c%20d.wav") },
        QStringLiteral("/music"));
    EXPECT_EQ(urls,
        (QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/music/a.mp3")),
            QUrl::fromLocalFile(QStringLiteral("/b.m4a")), QUrl::fromLocalFile(QStringLiteral("/c d.wav")) }));
    player().setImportRunner(&imports);
    // With the recording import runner set, each opened URL becomes its own pending import: three
    // entries of one URL each.
    addOpenedFiles(player(), urls);
    ASSERT_EQ(player().pending.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(player().pending[i].urls, QList<QUrl> { urls[i] });
}

} // namespace
} // namespace lyrio::test
