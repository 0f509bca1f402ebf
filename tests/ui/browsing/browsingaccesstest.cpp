/*
 * Tests the browsing region through the accessibility layer and through raw input events. Album
 * cards, track cards, list rows, sort columns and letters are exposed as buttons with named
 * actions. The file also covers keyboard navigation, marquee autoscroll and file drops.
 * BrowsingAccessTest builds on BrowsingTest, whose view(), state, playback, player(), actions and
 * region the tests drive and inspect. After a change, region->flush() is called before the view's
 * new accessible children are read. The helpers run accessibility actions, failing the test when
 * an action is missing, and send key and drag events straight to the view or its viewport.
 */
#include "browsingfixture.h"

#include "ui/browsing/albumgridview.h"
#include "ui/browsing/alphabetindex.h"
#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/cover.h"
#include "ui/browsing/tracklistheader.h"
#include "ui/browsing/tracklistview.h"
#include "ui/controls/artworkdropborder.h"
#include "ui/controls/editablename.h"
#include "waitfor.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace lyrio::test {
namespace {

QStringList actionNames(QAccessibleInterface* item)
{
    // A null item and an item without an action interface both give an empty list, so callers need
    // no separate checks.
    return item && item->actionInterface() ? item->actionInterface()->actionNames() : QStringList();
}

void act(QAccessibleInterface* item, const QString& action)
{
    // An ASSERT inside a void helper returns only from this helper, so the calling test goes on
    // after a failure here.
    ASSERT_TRUE(item && item->actionInterface());
    ASSERT_TRUE(actionNames(item).contains(action)) << action.toStdString();
    item->actionInterface()->doAction(action);
}

// The first interface under `root` (itself included) that offers `action`.
QAccessibleInterface* offering(QAccessibleInterface* root, const QString& action)
{
    if (!root)
        return nullptr;
    if (actionNames(root).contains(action))
        return root;
    // Depth-first in child order, so a match anywhere under child 0 wins over one in child 1.
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = offering(root->child(i), action))
            return found;
    }
    return nullptr;
}

// Qt's standard press action name, the single-click default on cards and buttons.
const QString press = QAccessibleActionInterface::pressAction();

QString keyOf(const std::optional<ArtworkTarget>& target)
{
    // An empty target maps to an empty string, so optional targets can be compared with EXPECT_EQ.
    return target ? target->key() : QString();
}

class BrowsingAccessTest : public BrowsingTest {
protected:
    // Asks for whichever view is current: the album grid, an open album or the list.
    QAccessibleInterface* list() { return QAccessible::queryAccessibleInterface(&view()); }

    void showTrackList()
    {
        // Both settings are written before show(), so the region is built in list mode.
        windowSettings.setBoolean(QStringLiteral("showAlbums"), false);
        windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
        show();
    }

    // Sends a key to the focused view; answers whether the view took it.
    bool key(int code, const QString& text = {})
    {
        // Sent straight to the view rather than the focus widget, so acceptance can be read right
        // after.
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&view(), &event);
        return event.isAccepted();
    }

    // Maps a row to its tile for comparison with selectedTiles().
    TileID tile(qsizetype row) { return view().items().tileAt(row); }

    void focusView()
    {
        // Focus only sticks once the region's window is active, so the test waits for that before
        // setFocus.
        QApplication::setActiveWindow(region.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(region.get()));
        view().setFocus();
        ASSERT_TRUE(view().hasFocus());
    }
};

TEST_F(BrowsingAccessTest, AlbumCardsSelectAndOpenForScreenReaders)
{
    // With three albums, card 1 is B Album.
    setLibrary(3, 2);
    show();
    QAccessibleInterface* grid = list();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::List);
    ASSERT_EQ(grid->childCount(), 3);
    QAccessibleInterface* card = grid->child(1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Select B Album"));
    EXPECT_EQ(card->parent(), grid);
    EXPECT_EQ(grid->indexOfChild(card), 1);
    // Only the first three actions are pinned; any after them are not checked.
    EXPECT_EQ(actionNames(card).mid(0, 3),
              (QStringList{press, QStringLiteral("Open Album"), QStringLiteral("Rename Album Name")}));
    EXPECT_FALSE(card->state().selected);

    // The default action is the single click.
    act(card, press);
    EXPECT_EQ(state->selectedTiles(), QSet<TileID>{tile(1)});
    EXPECT_TRUE(card->state().selected);
    EXPECT_TRUE(playback.calls.isEmpty());

    // The card a screen reader finds under the pointer is the same one.
    const QPoint centre = card->rect().center();
    // childAt takes screen coordinates, the same space rect() reports in.
    EXPECT_EQ(grid->childAt(centre.x(), centre.y()), card);

    // "Open Album" is the double click; the cards go with the grid.
    const QAccessible::Id id = QAccessible::uniqueId(card);
    act(card, QStringLiteral("Open Album"));
    ASSERT_TRUE(state->selectedAlbum().has_value());
    EXPECT_EQ(state->selectedAlbum()->name(), QStringLiteral("B Album"));
    region->flush();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST_F(BrowsingAccessTest, TrackCardsAndTheAlbumHeaderInAnOpenAlbum)
{
    // The filler receives the clicked track and its list, and puts both into one label the test
    // can check.
    actions.fillTrackMenu = [](QMenu& menu, const Track& track, const QList<Track>& tracks) {
        menu.addAction(track.title() + QStringLiteral(" of ") + QString::number(tracks.size()));
    };
    setLibrary(2, 2);
    show();
    // Opening album A leaves a header plus its two track cards.
    act(list()->child(0), QStringLiteral("Open Album"));
    region->flush();
    QAccessibleInterface* grid = list();
    // The header comes first, inside the viewport, then the two tracks.
    ASSERT_EQ(grid->childCount(), 3);
    EXPECT_EQ(grid->child(0)->object(), view().viewport());
    QAccessibleInterface* card = grid->child(1);
    EXPECT_EQ(card->role(), QAccessible::Button);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Track A0"));
    // Without the album line under the cards, there is no album to rename.
    EXPECT_EQ(actionNames(card), (QStringList{press, QStringLiteral("Play or Pause"),
                                              QStringLiteral("Rename Track Name"),
                                              QStringLiteral("Rename Artist Name"),
                                              QAccessibleActionInterface::showMenuAction()}));
    // Unlike an album card, a pressed track card reports a select to playback.
    act(card, press);
    EXPECT_TRUE(card->state().selected);
    EXPECT_EQ(playback.calls, QStringList{QStringLiteral("select Track A0")});
    act(card, QStringLiteral("Play or Pause"));
    EXPECT_EQ(playback.calls.last(), QStringLiteral("activate Track A0"));
    EXPECT_EQ(trackTitles(playback.lastList), (QStringList{QStringLiteral("Track A0"), QStringLiteral("Track A1")}));
    // The context menu pops up without holding the screen reader's call.
    act(card, QAccessibleActionInterface::showMenuAction());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Track A0 of 2"));
    // Closing the popup keeps it from catching later input.
    menu->close();

    // The header's album name renames at once, starting from its name.
    QAccessibleInterface* name = offering(grid->child(0), QStringLiteral("Rename Album Name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(QAccessible::Name), QStringLiteral("A Album"));
    act(name, QStringLiteral("Rename Album Name"));
    auto* editable = qobject_cast<EditableName*>(name->object());
    ASSERT_TRUE(editable);
    ASSERT_TRUE(editable->editing());
    EXPECT_EQ(editable->editor()->text(), QStringLiteral("A Album"));

    // Taking the region down mid-edit saves the draft, and that is all.
    QTest::keyClicks(editable->editor(), QStringLiteral("Z"));
    region.reset();
    // The result is Z, not A AlbumZ, so the editor opened with its text selected and the draft was
    // saved on teardown.
    EXPECT_EQ(player().name(NameField::album, player().library().first()), QStringLiteral("Z"));
}

TEST_F(BrowsingAccessTest, ListRowsAreButtonsThatRenameInPlace)
{
    setLibrary(1, 3);
    showTrackList();
    QAccessibleInterface* row = list()->child(2);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Track A2"));
    // Rows offer the album rename as well, since a row shows its album.
    EXPECT_EQ(row->text(QAccessible::Help), QStringLiteral("Double-click to play, pause, or resume."));
    EXPECT_TRUE(actionNames(row).contains(QStringLiteral("Rename Album Name")));

    act(row, QStringLiteral("Rename Artist Name"));
    ASSERT_TRUE(view().nameEditor());
    EXPECT_EQ(view().nameEditor()->text(), QStringLiteral("Artist"));
    // The editor joins the children ahead of the rows.
    EXPECT_EQ(list()->childCount(), 4);
    // The row moves from index 2 to 3 because the editor is inserted ahead of it.
    EXPECT_EQ(list()->indexOfChild(row), 3);
    // Ctrl+A selects the old name so the typing replaces it.
    QTest::keyClick(view().nameEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view().nameEditor(), QStringLiteral("Someone"));
    QTest::keyClick(view().nameEditor(), Qt::Key_Return);
    // The editor may close after Return is handled, so the test polls for it.
    EXPECT_TRUE(waitFor([&] { return view().nameEditor() == nullptr; }));
    EXPECT_EQ(player().name(NameField::artist, player().library().at(2)), QStringLiteral("Someone"));
    // Renaming rereads the rows: the old handle knows it is stale.
    region->flush();
    // The old row interface is now invalid and offers no actions. A fresh query at the same index
    // still finds Track A2.
    EXPECT_FALSE(row->isValid());
    EXPECT_TRUE(actionNames(row).isEmpty());
    EXPECT_EQ(list()->child(2)->text(QAccessible::Name), QStringLiteral("Track A2"));
}

TEST_F(BrowsingAccessTest, SortColumnsAndLettersAreButtonsForScreenReaders)
{
    setLibrary(1, 3);
    showTrackList();
    // The cast relies on list mode, which showTrackList set up.
    TrackListHeader& header = qobject_cast<TrackListView*>(&view())->columnHeader();
    QAccessibleInterface* columns = QAccessible::queryAccessibleInterface(&header);
    ASSERT_TRUE(columns);
    // Three columns: title, album and a third not examined here.
    ASSERT_EQ(columns->childCount(), 3);
    QAccessibleInterface* title = columns->child(0);
    QAccessibleInterface* album = columns->child(1);
    EXPECT_EQ(title->role(), QAccessible::Button);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Track Name"));
    EXPECT_EQ(album->text(QAccessible::Name), QStringLiteral("Album"));
    // The sorted column reports itself as checked; Description gives the direction.
    EXPECT_TRUE(title->state().checkable && title->state().checked);
    EXPECT_EQ(title->text(QAccessible::Description), QStringLiteral("Sorted ascending"));
    EXPECT_FALSE(album->state().checked);
    // columnRect is in header coordinates; mapToGlobal turns its centre into the screen point
    // childAt expects.
    EXPECT_EQ(columns->childAt(header.mapToGlobal(header.columnRect(1).center().toPoint()).x(),
                               header.mapToGlobal(header.columnRect(1).center().toPoint()).y()),
              album);
    // The first press sorts by the album column; a second press on the same column flips the order
    // to descending.
    act(album, press);
    EXPECT_EQ(state->listSort(), TrackSort::album);
    EXPECT_TRUE(album->state().checked);
    act(album, press);
    EXPECT_EQ(album->text(QAccessible::Description), QStringLiteral("Sorted descending"));

    AlphabetIndex& index = *region->index();
    QAccessibleInterface* letters = QAccessible::queryAccessibleInterface(&index);
    ASSERT_TRUE(letters);
    QAccessibleInterface* t = nullptr;
    QAccessibleInterface* z = nullptr;
    // Every letter must be a button; T and Z are picked out by name.
    for (int i = 0; i < letters->childCount(); ++i) {
        QAccessibleInterface* letter = letters->child(i);
        EXPECT_EQ(letter->role(), QAccessible::Button);
        if (letter->text(QAccessible::Name) == QStringLiteral("T"))
            t = letter;
        if (letter->text(QAccessible::Name) == QStringLiteral("Z"))
            z = letter;
    }
    ASSERT_TRUE(t && z);
    EXPECT_FALSE(t->state().disabled);
    EXPECT_TRUE(z->state().disabled);
    // A disabled letter offers no actions at all.
    EXPECT_TRUE(actionNames(z).isEmpty());
    // Pressing an enabled letter needs its press action; act fails the test otherwise.
    act(t, press);
}

TEST_F(BrowsingAccessTest, TheLetterIndexTakesNoPressesAboveOrBelowItsStrip)
{
    setLibrary(1, 3);
    // A 1000 by 900 window leaves room above and below the letter strip.
    show(1000, 900);
    AlphabetIndex& index = *region->index();
    const double top = index.stripTop();
    ASSERT_GT(top, 4);
    // 3 pixels above the first row of the strip, a press must not start scrubbing.
    QTest::mousePress(&index, Qt::LeftButton, {}, QPoint(index.width() / 2, int(top) - 3));
    EXPECT_FALSE(index.isScrubbing());
    QTest::mouseRelease(&index, Qt::LeftButton, {}, QPoint(index.width() / 2, int(top) - 3));
    // The strip is taken here as 27 rows tall, so this point is 3 pixels past its end.
    const int below = int(top + 27 * index.rowHeight()) + 3;
    ASSERT_LT(below, index.height());
    QTest::mousePress(&index, Qt::LeftButton, {}, QPoint(index.width() / 2, below));
    EXPECT_FALSE(index.isScrubbing());
    QTest::mouseRelease(&index, Qt::LeftButton, {}, QPoint(index.width() / 2, below));
}

TEST_F(BrowsingAccessTest, ArrowsHomeEndAndPagesMoveTheSelectionInTheGrid)
{
    // Ten albums of one track each give rows 0 to 9.
    setLibrary(10, 1);
    show(1000, 500);
    focusView();
    const qsizetype columns = qobject_cast<AlbumGridView*>(&view())->metrics().columns;
    // At least three columns keep the Right and Left steps within one row.
    ASSERT_GE(columns, 3);
    // The row pitch is the vertical gap from card 0 to card `columns`, the first card of the
    // second row.
    const double pitch = view().itemFrame(columns).top() - view().itemFrame(0).top();
    // Whole rows that fit, at least one. For example, a 450-pixel viewport with a 200-pixel pitch
    // gives 2, and with 4 columns PageDown from 0 lands on 8.
    const auto pageRows = std::max<qsizetype>(qsizetype(viewport()->height() / pitch), 1);
    // Keys start at the selected card (as a marquee leaves it).
    state->setSelectedTiles({tile(1)});
    // Each pair is a key and the row expected selected after it. PageDown is capped at the last
    // card, 9.
    const QList<std::pair<int, qsizetype>> steps{
        {Qt::Key_Right, 2},
        {Qt::Key_Down, 2 + columns},
        {Qt::Key_Left, 1 + columns},
        {Qt::Key_Up, 1},
        {Qt::Key_Up, 1}, // the first row has nothing above
        {Qt::Key_End, 9},
        {Qt::Key_Home, 0},
        {Qt::Key_PageDown, std::min<qsizetype>(pageRows * columns, 9)},
        {Qt::Key_PageUp, 0},
    };
    for (const auto& [code, row] : steps) {
        EXPECT_TRUE(key(code));
        EXPECT_EQ(state->selectedTiles(), QSet<TileID>{tile(row)}) << "key " << code << " to " << row;
    }
    // Moving the selection in the grid reports nothing to playback.
    EXPECT_TRUE(playback.calls.isEmpty());
    // Return opens the card, as a double click.
    EXPECT_TRUE(key(Qt::Key_Return));
    // Return opens the selected album, A Album after PageUp.
    ASSERT_TRUE(state->selectedAlbum().has_value());
    EXPECT_EQ(state->selectedAlbum()->name(), QStringLiteral("A Album"));
    // The keys go on in the open album.
    region->flush();
    // Focus stays on the view as it becomes the open album. Right then selects its first track,
    // which does report to playback.
    EXPECT_TRUE(view().hasFocus());
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(playback.calls, QStringList{QStringLiteral("select Track A0")});
}

TEST_F(BrowsingAccessTest, KeysInTheListSingleOutAndPlayButLeaveTheSpaceBar)
{
    // Thirty tracks in one album, shown as a list.
    setLibrary(1, 30);
    showTrackList();
    focusView();
    EXPECT_TRUE(key(Qt::Key_Down)); // nothing selected: the first row
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(state->selectedTiles(), QSet<TileID>{tile(1)});
    EXPECT_EQ(playback.calls, (QStringList{QStringLiteral("select Track A0"), QStringLiteral("select Track A1")}));
    EXPECT_TRUE(key(Qt::Key_Right)); // a list has no sideways
    EXPECT_EQ(state->selectedTiles(), QSet<TileID>{tile(1)});
    // The last row comes into view.
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_EQ(state->selectedTiles(), QSet<TileID>{tile(29)});
    // visualRect is in viewport coordinates, so containment means row 29 was scrolled into view.
    EXPECT_TRUE(view().viewport()->rect().contains(view().visualRect(view().items().index(29))));
    // Enter activates the selected row as Return would.
    EXPECT_TRUE(key(Qt::Key_Enter));
    EXPECT_EQ(playback.calls.last(), QStringLiteral("activate Track A29"));
    // The space bar goes on to the window's shortcut, untouched.
    const QStringList before = playback.calls;
    // Space is sent with its text too, and the view must leave it unaccepted.
    EXPECT_FALSE(key(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_EQ(playback.calls, before);
    EXPECT_EQ(state->selectedTiles(), QSet<TileID>{tile(29)});

    // Keys an inline editor leaves unused do not move the selection.
    view().renameItem(29, NameField::title);
    // renameItem has opened an inline editor on row 29's title.
    ASSERT_TRUE(view().nameEditor());
    // Up, unused by the one-line editor, must not reach the view and move the selection.
    QTest::keyClick(view().nameEditor(), Qt::Key_Up);
    EXPECT_EQ(state->selectedTiles(), QSet<TileID>{tile(29)});
    // Space is typed into the editor, replacing the selected title.
    QTest::keyClick(view().nameEditor(), Qt::Key_Space);
    EXPECT_EQ(view().nameEditor()->text(), QStringLiteral(" "));
}

TEST_F(BrowsingAccessTest, MarqueeDraggedPastAnEdgeScrollsAndSelectsWhatComesIntoView)
{
    setLibrary(24, 1);
    show(1000, 500);
    const QRectF first = view().itemFrame(0);
    // The press starts 12 pixels left of the first card, off any card, so it begins a marquee
    // instead of hitting a card.
    const QPoint start = toViewport(QPointF(first.left() - 12, first.top() + 10));
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport(), start + QPoint(0, 6));
    // Below the bottom edge, across all columns: the content scrolls while
    // the pointer stays.
    const QPoint below(int(view().itemFrame(view().items().count() - 1).left()) + 10, viewport()->height() + 200);
    // 200 pixels below the viewport and at the last card's x, so the marquee covers every column
    // while autoscroll runs.
    QTest::mouseMove(viewport(), below);
    const TileID last = tile(view().items().count() - 1);
    QScrollBar& bar = *view().verticalScrollBar();
    ASSERT_GT(bar.maximum(), viewport()->height());
    // Scrolling goes on while the pointer stays still, so the test polls until the bar reaches its
    // maximum.
    ASSERT_TRUE(waitFor([&] { return bar.value() == bar.maximum(); }));
    EXPECT_TRUE(state->selectedTiles().contains(last));
    EXPECT_TRUE(state->marquee().has_value());
    // Tiles that scrolled far out of view are no longer laid out.
    EXPECT_FALSE(state->selectedTiles().contains(tile(0)));

    // Above the top edge it scrolls back up.
    QTest::mouseMove(viewport(), QPoint(below.x(), -200));
    // With the pointer 200 pixels above the top, scrolling runs back to 0 and tile 0 is selected
    // again.
    ASSERT_TRUE(waitFor([&] { return bar.value() == 0; }));
    EXPECT_TRUE(state->selectedTiles().contains(tile(0)));
    // Releasing ends the marquee but keeps its selection, and nothing reaches playback.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(below.x(), -200));
    EXPECT_FALSE(state->marquee().has_value());
    EXPECT_TRUE(state->selectedTiles().contains(tile(0)));
    EXPECT_TRUE(playback.calls.isEmpty());
}

// A drag with its files, entered, moved and dropped at one viewport point.
struct Drag {
    explicit Drag(QList<QUrl> urls) { data.setUrls(urls); }

    // Answers whether the drop was taken.
    bool dropAt(QWidget* target, const QPoint& point)
    {
        // The enter event goes first, as in a real drag, and both events carry the same data.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    // The events only point at this data, so the Drag must outlive them.
    QMimeData data;
};

TEST_F(BrowsingAccessTest, DropsOnCoversAreArtworkAndElsewhereImportsOfFilesOnly)
{
    // Records each handoff with the URLs and the artwork target the view chose.
    QList<std::pair<QList<QUrl>, std::optional<ArtworkTarget>>> received;
    actions.receiveFiles = [&](const QList<QUrl>& urls, const std::optional<ArtworkTarget>& target) {
        received.append({urls, target});
        return true;
    };
    setLibrary(2, 2);
    show();
    const QUrl png = QUrl::fromLocalFile(QStringLiteral("/tmp/cover.png"));
    const QUrl web(QStringLiteral("https://example.org/a.mp3"));
    const QUrl mp3 = QUrl::fromLocalFile(QStringLiteral("/tmp/new song.mp3"));
    // 20 pixels inside a card's top-left corner, on its cover, mapped into viewport coordinates.
    const auto onCover = [&](qsizetype row) { return toViewport(view().itemFrame(row).topLeft() + QPointF(20, 20)); };
    const QPoint onSecondCover = onCover(1);

    // Onto an album card's cover: that album's artwork.
    EXPECT_TRUE(Drag({png}).dropAt(viewport(), onSecondCover));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].first, QList<QUrl>{png});
    EXPECT_EQ(keyOf(received[0].second), ArtworkTarget::album(std::get<AlbumID>(tile(1))).key());

    // Elsewhere on the content: an import of the file locations only.
    EXPECT_TRUE(Drag({mp3, web}).dropAt(viewport(), QPoint(600, 600)));
    // The mp3 went to player().pending as an import, not to receiveFiles, and the web URL was
    // dropped from it.
    EXPECT_EQ(received.size(), 1);
    ASSERT_EQ(player().pending.size(), 1);
    EXPECT_EQ(player().pending.first().urls, QList<QUrl>{mp3});
    // A drop holding only non-file URLs is refused and adds no import.
    EXPECT_FALSE(Drag({web}).dropAt(viewport(), QPoint(600, 600)));
    EXPECT_EQ(player().pending.size(), 1);

    // Onto a track card's cover: that track's artwork.
    state->setShowAlbums(false);
    // With albums hidden, the cards are tracks whose tiles are URLs.
    region->flush();
    EXPECT_TRUE(Drag({png}).dropAt(viewport(), onCover(1)));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(keyOf(received[1].second), ArtworkTarget::track(std::get<QUrl>(tile(1))).key());

    // Onto the open album's cover in its header, bordered while hovering.
    state->setShowAlbums(true);
    // Opening B Album gives the view a header with its own cover.
    state->setSelectedAlbum(AlbumID(QStringLiteral("Artist"), QStringLiteral("B Album")));
    region->flush();
    ASSERT_TRUE(view().header());
    auto* cover = view().header()->findChild<Cover*>();
    ASSERT_TRUE(cover);
    const QPoint onHeaderCover = cover->mapTo(viewport(), cover->rect().center());
    // A lone enter event is sent first to see the border while hovering; dropAt then sends its own
    // enter and drop.
    Drag hovering({png});
    QDragEnterEvent enter(onHeaderCover, Qt::CopyAction, &hovering.data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Hovering the header cover does not turn on the grid-wide drop state.
    EXPECT_FALSE(state->gridDropping());
    auto* border = cover->findChild<ArtworkDropBorder*>();
    ASSERT_TRUE(border);
    EXPECT_TRUE(border->isVisible());
    EXPECT_TRUE(hovering.dropAt(viewport(), onHeaderCover));
    EXPECT_FALSE(border->isVisible());
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(keyOf(received[2].second),
              ArtworkTarget::album(AlbumID(QStringLiteral("Artist"), QStringLiteral("B Album"))).key());
    // None of the artwork drops added an import; pending still holds only the earlier mp3.
    EXPECT_EQ(player().pending.size(), 1);
}

} // namespace
} // namespace lyrio::test
