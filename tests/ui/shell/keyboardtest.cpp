/*
 * Drives the main window with keys and clicks on a list of three tracks and checks where focus
 * starts, how Tab orders the widgets, which keys select, extend, toggle, rename, open menus and
 * leave an open album, and that a text field keeps its own keys. The helpers build the list before
 * the window, send keys to whatever widget has focus, and click rows at a point inside each row's
 * frame.
 */
#include "windowfixture.h"

#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/browsingregion.h"
#include "ui/browsing/browsingview.h"
#include "ui/controls/editablename.h"
#include "ui/playback/playbackbar.h"
#include "ui/shell/toolbar.h"
#include "waitfor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

namespace lyrio::test {
namespace {

class KeyboardTest : public WindowTest {
protected:
    // A library shown as a list of its three tracks, the keyboard in it.
    BrowsingView& showList()
    {
        // Albums off and track list on are set before the window is first built, so it starts in
        // the list.
        windowSettings.setBoolean(QStringLiteral("showAlbums"), false);
        windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
        window();
        addLibrary();
        // The region is flushed, then the test waits until the content view has the keyboard.
        view().browsingRegion()->flush();
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == content(); }));
        return *content();
    }
    BrowsingView* content() { return view().browsingRegion()->view(); }
    // Sends the key to the current focus widget, where a real key press would go.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    void click(qsizetype row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        BrowsingView& list = *content();
        // The row's background, right of its names.
        const QPointF point = list.itemFrame(row).topRight() + QPointF(-6, 6);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                          (point - QPointF(0, list.verticalScrollBar()->value())).toPoint());
    }
    // Maps row numbers to the tiles of the view's items, for comparing with the state's selection.
    QSet<TileID> tiles(std::initializer_list<qsizetype> rows)
    {
        QSet<TileID> result;
        for (const qsizetype row : rows)
            result.insert(content()->items().tileAt(row));
        return result;
    }
};

TEST_F(KeyboardTest, FocusStartsInTheContentAndTabGoesInReadingOrder)
{
    BrowsingView& list = showList();
    QList<QWidget*> order;
    // Tabs until focus comes back to the list, at most 40 times so a broken cycle cannot loop
    // forever; the first pass always runs because order starts empty.
    for (int i = 0; i < 40 && (order.isEmpty() || QApplication::focusWidget() != &list); ++i) {
        key(Qt::Key_Tab);
        order.append(QApplication::focusWidget());
    }
    ASSERT_EQ(order.last(), &list);
    // The last entry is the list itself, dropped so order holds only the other widgets.
    order.removeLast();
    // After the content: the playback bar left to right, then the toolbar
    // left to right.
    const auto inBar = [&](QWidget* widget) { return view().playbackBar()->isAncestorOf(widget); };
    const auto firstToolbar = std::find_if(order.cbegin(), order.cend(),
                                           [&](QWidget* widget) { return view().toolbar()->isAncestorOf(widget); });
    ASSERT_NE(firstToolbar, order.cbegin());
    ASSERT_NE(firstToolbar, order.cend());
    EXPECT_TRUE(std::all_of(order.cbegin(), firstToolbar, inBar));
    EXPECT_TRUE(std::none_of(firstToolbar, order.cend(), inBar));
    // Compares left edges in window coordinates; equal edges count as in order.
    const auto leftOf = [&](QWidget* a, QWidget* b) {
        return a->mapTo(&window(), QPoint()).x() <= b->mapTo(&window(), QPoint()).x();
    };
    EXPECT_TRUE(std::is_sorted(order.cbegin(), firstToolbar, leftOf));
    EXPECT_TRUE(std::is_sorted(firstToolbar, order.cend(), leftOf));
    EXPECT_TRUE(std::any_of(firstToolbar, order.cend(), [](QWidget* w) { return qobject_cast<IconButton*>(w); }));
    // Backtab goes the other way.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // Backtab from the list lands on the last widget of the cycle.
    EXPECT_EQ(QApplication::focusWidget(), order.last());
}

TEST_F(KeyboardTest, SpaceNeverPressesAButtonWhileReturnDoes)
{
    showList();
    // Nothing to play: the space is nobody's, and no button takes it.
    key(Qt::Key_Space);
    EXPECT_FALSE(state().searching());
    IconButton* search = buttonLabelled(view(), QStringLiteral("Search"));
    search->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_FALSE(state().searching());
    // Return on the focused Search button opens the search and moves the keyboard into its field.
    key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return state().searching(); }));
    ASSERT_TRUE(waitFor([&] { return view().toolbar()->searchField()->hasFocus(); }));
    // Escape closes the search and hands the keyboard back to the content,
    // so the next space does not open it again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(state().searching());
    EXPECT_EQ(QApplication::focusWidget(), content());
    key(Qt::Key_Space);
    EXPECT_FALSE(state().searching());
    // Ctrl+F opens it with the keyboard in the field.
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(state().searching());
    EXPECT_TRUE(waitFor([&] { return view().toolbar()->searchField()->hasFocus(); }));
}

TEST_F(KeyboardTest, KeysSelectExtendToggleRenameAndOpenTheMenu)
{
    BrowsingView& list = showList();
    // Down with nothing selected selects the first row.
    key(Qt::Key_Down);
    EXPECT_EQ(state().selectedTiles(), tiles({0}));
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0, 1, 2}));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0, 1}));
    // Focus is on row 1 after the Shift moves, so Ctrl+Space toggles it out, leaving row 0.
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0}));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0, 1, 2}));

    // F2 opens the name editor on the focused row, row 1, with its title selected.
    key(Qt::Key_F2);
    ASSERT_NE(list.nameEditor(), nullptr);
    EXPECT_EQ(list.nameEditor()->selectedText(), player().name(NameField::title, list.items().track(1)));
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return list.nameEditor() == nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), &list);

    // Both the Menu key and Shift+F10 must open a context menu, which is closed before the next
    // key.
    for (const auto& [menuKey, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        key(menuKey, modifiers);
        ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        QApplication::activePopupWidget()->close();
        EXPECT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

TEST_F(KeyboardTest, ShiftClicksExtendAndCtrlClicksToggle)
{
    showList();
    click(0);
    // Shift-click from row 0 to row 2 takes rows 0 through 2.
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0, 1, 2}));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0, 2}));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0, 1, 2}));
    // The anchor is the item toggled last.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(state().selectedTiles(), tiles({0, 1}));
    // A plain click selects its row alone.
    click(2);
    EXPECT_EQ(state().selectedTiles(), tiles({2}));
}

TEST_F(KeyboardTest, EscapeAltLeftAndBackspaceLeaveAnOpenAlbum)
{
    window();
    addLibrary();
    for (const auto& [leaveKey, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier},
                                              std::pair{Qt::Key_Backspace, Qt::NoModifier},
                                              std::pair{Qt::Key_Left, Qt::AltModifier}}) {
        // The album is reopened and the content given focus before each key, so every key starts
        // from the same state.
        state().setSelectedAlbum(AlbumID(QStringLiteral("Ann"), QStringLiteral("First")));
        view().browsingRegion()->flush();
        content()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), leaveKey, modifiers);
        // The key goes into the failure message so a failing case names itself.
        EXPECT_FALSE(state().selectedAlbum()) << leaveKey;
    }
    // In a text field the keys are the field's.
    state().setSelectedAlbum(AlbumID(QStringLiteral("Ann"), QStringLiteral("First")));
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return view().toolbar()->searchField()->hasFocus(); }));
    QTest::keyClicks(view().toolbar()->searchField(), QStringLiteral("an"));
    // Backspace deletes a typed letter here, and the album stays open.
    key(Qt::Key_Backspace);
    EXPECT_TRUE(state().selectedAlbum());
}

TEST_F(KeyboardTest, TheNowPlayingTitlesDoubleClickReachesItInTheWindow)
{
    showList();
    player().setCurrent(player().library().at(1));
    QLabel* title = view().playbackBar()->titleLine();
    // A press and release come first, then the double click; the playback double should record
    // activating Beta, the current track.
    QTest::mousePress(title, Qt::LeftButton);
    QTest::mouseRelease(title, Qt::LeftButton);
    QTest::mouseDClick(title, Qt::LeftButton);
    EXPECT_EQ(playback.calls.last(), QStringLiteral("activate Beta"));
}

} // namespace
} // namespace lyrio::test
