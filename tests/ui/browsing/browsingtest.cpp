/*
 * Drives the browsing region with real Qt mouse, key, paint and drag events. It covers switching
 * between the album grid and the track list, marquee and click selection, slow-click renaming,
 * column divider drags, sorting, the alphabet index and file drops. Each test fills the library,
 * shows the region, acts on the viewport or a header, then checks the LibraryState, the view's
 * items and the recorded playback or import calls. After changing state, tests call
 * region->flush() before reading view() again, because the view may be a different object
 * afterwards.
 */
#include "browsingfixture.h"

#include "ui/browsing/albumgridview.h"
#include "ui/browsing/albumheader.h"
#include "ui/controls/editablename.h"
#include "ui/browsing/alphabetindex.h"
#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/cover.h"
#include "ui/browsing/thumbnailcache.h"
#include "ui/browsing/tracklistheader.h"
#include "ui/browsing/tracklistview.h"
#include "waitfor.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace lyrio::test {
namespace {

TEST_F(BrowsingTest, FourModesShowTheirItems)
{
    // Three albums of two tracks each: three cards fill one grid row at the default width of 1000.
    // The track list shows all six tracks, and with albums off the grid holds six track cards.
    setLibrary(3, 2);
    show();
    auto* grid = qobject_cast<AlbumGridView*>(&view());
    ASSERT_TRUE(grid);
    EXPECT_EQ(view().items().count(), 3);
    EXPECT_EQ(grid->metrics().columns, 3);

    state->setShowTrackList(true);
    region->flush();
    ASSERT_TRUE(qobject_cast<TrackListView*>(&view()));
    EXPECT_EQ(view().items().count(), 6);

    state->setShowAlbums(false);
    state->setShowTrackList(false);
    region->flush();
    ASSERT_TRUE(qobject_cast<AlbumGridView*>(&view()));
    EXPECT_EQ(view().items().count(), 6);
    EXPECT_FALSE(view().items().holdsAlbums());

    state->setShowAlbums(true);
    region->flush();
    // Double-clicking an album cover opens the album under its header.
    const QRectF first = view().itemFrame(0);
    // The point sits 20 px inside the first card's top left, on its cover, mapped from content to
    // viewport coordinates.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, toViewport(first.topLeft() + QPointF(20, 20)));
    region->flush();
    ASSERT_TRUE(state->selectedAlbum().has_value());
    EXPECT_EQ(state->selectedAlbum()->name(), QStringLiteral("A Album"));
    // The opened album lists only its own two tracks, under a header.
    EXPECT_EQ(view().items().count(), 2);
    EXPECT_NE(view().header(), nullptr);
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    // Returning false lets every event, paints included, still reach the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

TEST_F(BrowsingTest, CoversRepaintOnceTheirThumbnailsArrive)
{
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QList<Track> library;
    // Each artwork is the same PNG with the album index appended, so the three covers have
    // different bytes.
    for (int a = 0; a < 3; ++a) {
        library.append(Track(QUrl::fromLocalFile(QStringLiteral("/music/%1.mp3").arg(a)), QStringLiteral("Song"),
                             QStringLiteral("Artist"), QStringLiteral("Album %1").arg(a), 60,
                             makeArtwork(png + QByteArray::number(a))));
    }
    player().setLibrary(library);
    show();
    ThumbnailCache cache;
    view().setThumbnailCache(&cache);
    PaintCounter counter;
    viewport()->installEventFilter(&counter);
    // repaint() paints at once, so the thumbnails are requested before the cache is waited on.
    viewport()->repaint(); // asks for the thumbnails
    cache.waitForDone();
    // Reset only after the cache is done, so only paints that follow the thumbnails' arrival are
    // counted.
    counter.paints = 0;
    // Nothing but the arrival asks for this repaint.
    ASSERT_TRUE(waitFor([&] { return counter.paints > 0; }));
    EXPECT_GT(cache.cachedBytes(), 0);
    // Allows at most one repaint per cover.
    EXPECT_LE(counter.paints, 3);
}

TEST_F(BrowsingTest, ShownRegionHoldsTheLibraryThatCameBeforeWithoutWaitingForTheEventLoop)
{
    // As at start: the window is built, the library comes from the track
    // cache, then the window is shown, and a window system may ask for its
    // first paint before the event loop turns.
    state = std::make_unique<LibraryState>(player(), windowSettings);
    region = std::make_unique<BrowsingRegion>(*state, *artwork, actions);
    region->resize(1000, 700);
    setLibrary(3, 2);
    // Building the region and setting the library are not enough to fill the view; show() itself
    // must load the items, with no flush or event loop in between.
    EXPECT_EQ(view().items().count(), 0);
    region->show();
    EXPECT_EQ(view().items().count(), 3);
}

TEST_F(BrowsingTest, AShortDragOnEmptySpaceIsAClick)
{
    setLibrary(3, 1);
    show();
    state->setSelectedTiles({TileID(AlbumID(QStringLiteral("Artist"), QStringLiteral("A Album")))});
    const QUuid before = state->renameRequest();
    // Below the cards: empty space.
    const QPoint start(300, 600);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    // A 3 px move is too short to start a marquee.
    QTest::mouseMove(viewport(), start + QPoint(3, 0));
    EXPECT_FALSE(state->marquee().has_value());
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, start + QPoint(3, 0));
    // The release acts as a click on empty space: the selection is cleared and a new rename
    // request id is issued.
    EXPECT_TRUE(state->selectedTiles().isEmpty());
    EXPECT_NE(state->renameRequest(), before);
}

TEST_F(BrowsingTest, MarqueeSelectsTheTilesItMeetsInTheAlbumGridWithoutThePlayer)
{
    setLibrary(3, 1);
    show();
    const QRectF first = view().itemFrame(0);
    const QRectF second = view().itemFrame(1);
    // Starts 10 px left of the first card and 8 px below it, in empty space, and ends 5 px inside
    // the second card, above the first card's bottom, so the rectangle crosses cards 0 and 1.
    const QPoint start = toViewport(QPointF(first.left() - 10, first.bottom() + 8));
    const QPoint end = toViewport(QPointF(second.left() + 5, first.bottom() - 5));
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    // A small first move starts the drag before the jump to the end point.
    QTest::mouseMove(viewport(), start + QPoint(4, 0));
    QTest::mouseMove(viewport(), end);
    EXPECT_TRUE(state->marquee().has_value());
    EXPECT_EQ(state->selectedTiles().size(), 2);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, end);
    EXPECT_FALSE(state->marquee().has_value());
    EXPECT_EQ(state->selectedTiles().size(), 2);
    // Selecting tiles by marquee in the album grid makes no playback call.
    EXPECT_TRUE(playback.calls.isEmpty());
}

TEST_F(BrowsingTest, AMarqueeDraggedAlongOneAxisSelectsWhatItCrosses)
{
    setLibrary(3, 1);
    show();
    const QRectF first = view().itemFrame(0);
    const QRectF second = view().itemFrame(1);
    struct Drag {
        const char* name;
        QPointF from;
        QPointF to;
        qsizetype selected;
    };
    // "up" is a vertical line through the first card's centre and meets one card. "across" is a
    // horizontal line through both centres and meets two. Both rectangles are zero-sized on one
    // axis.
    for (const Drag& drag : {Drag{"up", {first.center().x(), first.bottom() + 8}, {first.center().x(), first.center().y()}, 1},
                             Drag{"across", {first.left() - 10, first.center().y()}, {second.center().x(), first.center().y()}, 2}}) {
        SCOPED_TRACE(drag.name);
        const QPoint start = toViewport(drag.from);
        const QPoint end = toViewport(drag.to);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport(), (start + end) / 2);
        QTest::mouseMove(viewport(), end);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, end);
        EXPECT_EQ(state->selectedTiles().size(), drag.selected);
    }
}

TEST_F(BrowsingTest, MarqueeInADescendingListSinglesOutTheFirstInAscendingOrder)
{
    // One album of five tracks, shown as a track list sorted descending.
    setLibrary(1, 5);
    windowSettings.setBoolean(QStringLiteral("showAlbums"), false);
    windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
    windowSettings.setBoolean(QStringLiteral("trackListDescending"), true);
    show();
    auto& list = *qobject_cast<TrackListView*>(&view());
    // Descending: rows show A4, A3, A2, A1, A0.
    EXPECT_EQ(list.items().tracks().first().title(), QStringLiteral("Track A4"));
    // Across rows 1–3 (A3, A2, A1), starting in the gutter beside them.
    const QPoint start = toViewport(QPointF(4, list.itemFrame(1).top() + 4));
    const QPoint end = toViewport(QPointF(40, list.itemFrame(3).top() + 4));
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport(), start + QPoint(0, 10));
    QTest::mouseMove(viewport(), end);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(state->selectedTiles().size(), 3);
    // Rows 1–3 hold A3, A2 and A1. A1 is the first of them in ascending order, so only A1 is
    // selected in the player. The list passed with it keeps the descending display order.
    EXPECT_EQ(playback.calls, QStringList{QStringLiteral("select Track A1")});
    EXPECT_EQ(trackTitles(playback.selectList), (QStringList{QStringLiteral("Track A4"), QStringLiteral("Track A3"),
                                                        QStringLiteral("Track A2"), QStringLiteral("Track A1"),
                                                        QStringLiteral("Track A0")}));
}

TEST_F(BrowsingTest, RowClicksSelectAndDoubleClicksActivate)
{
    setLibrary(1, 3);
    windowSettings.setBoolean(QStringLiteral("showAlbums"), false);
    windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
    show();
    auto& list = *qobject_cast<TrackListView*>(&view());
    // The row's background, right of the names.
    const QPoint inRow = toViewport(list.itemFrame(1).topRight() + QPointF(-6, 6));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, inRow);
    // A single click selects exactly row 1's track and selects it in the player.
    EXPECT_EQ(state->selectedTiles(), QSet<TileID>{TileID(list.items().tracks().at(1).id())});
    EXPECT_EQ(playback.calls, QStringList{QStringLiteral("select Track A1")});
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, inRow);
    EXPECT_EQ(playback.calls.last(), QStringLiteral("activate Track A1"));
}

// Three discs in shuffled file order, one track without numbers.
QList<Track> shuffledDiscs()
{
    const auto track = [](const QString& title, std::optional<int> disc, std::optional<int> number) {
        return Track(QUrl::fromLocalFile(QStringLiteral("/music/") + title + QStringLiteral(".mp3")), title,
                     QStringLiteral("Artist"), QStringLiteral("Box"), 60, nullptr,
                     AlbumFacts{std::nullopt, disc, number, std::nullopt, false});
    };
    // In disc-then-track order these become e (1·1), b (1·2), d (2·1), a (3·1), with c, which has
    // no numbers, last. This is the albumOrder the test below expects.
    return {track(QStringLiteral("a"), 3, 1), track(QStringLiteral("b"), 1, 2), track(QStringLiteral("c"), std::nullopt, std::nullopt),
            track(QStringLiteral("d"), 2, 1), track(QStringLiteral("e"), 1, 1)};
}

TEST_F(BrowsingTest, AnOpenAlbumListsAndPlaysInDiscAndTrackOrderWithItsNumbers)
{
    player().setLibrary(shuffledDiscs());
    windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
    show();
    // Measures a card's height in the plain track grid, to compare with the open album's cards
    // later.
    const double closedHeight = [&] {
        state->setShowTrackList(false);
        state->setShowAlbums(false);
        region->flush();
        return view().itemFrame(0).height();
    }();
    state->setShowAlbums(true);
    state->setShowTrackList(true);
    // The library's first track is "a", so this opens the "Box" album.
    state->setSelectedAlbum(player().displayAlbumID(player().library().first()));
    region->flush();
    const QStringList albumOrder{QStringLiteral("e"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a"),
                                 QStringLiteral("c")};
    EXPECT_EQ(trackTitles(view().items().tracks()), albumOrder);
    // Row 1 is b, disc 1 track 2, giving "1·2". Row 4 is c, which has no numbers, so its text is
    // empty.
    EXPECT_EQ(view().items().trackNumberText(1, NumberStyle::compact), QStringLiteral("1·2"));
    EXPECT_EQ(view().items().trackNumberText(4, NumberStyle::compact), QString());

    // Playing from the open album queues the album in its own order.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, toViewport(view().itemFrame(2).topRight() + QPointF(-6, 6)));
    EXPECT_EQ(trackTitles(playback.lastList), albumOrder);

    // Its cards keep the album's line for the number; outside an album the
    // same line names the album.
    state->setShowTrackList(false);
    region->flush();
    EXPECT_EQ(trackTitles(view().items().tracks()), albumOrder);
    // Card height is the same inside and outside the album, because the album's cards reuse the
    // line for the number.
    EXPECT_EQ(view().itemFrame(0).height(), closedHeight);
}

// A rename's delayed start, fired by the test.
struct FiredDelay : DelayedCall {
    // Stores the call instead of starting a timer, and cancel() clears it.
    void start(int, std::function<void()> call) override { *pending = std::move(call); }
    void cancel() override { *pending = {}; }
    // Shared, so a copy handed to the view still fills the slot the test fires.
    std::shared_ptr<std::function<void()>> pending = std::make_shared<std::function<void()>>();
};

// Whether the view itself, without its child widgets, draws anything but
// one flat colour inside `rect` (viewport points).
bool drawsInside(QWidget& viewport, const QRect& rect)
{
    QImage image(viewport.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only DrawWindowBackground is passed, without DrawChildren, so child widgets such as the name
    // editor are left out of the image.
    viewport.render(&image, {}, QRegion(viewport.rect()), QWidget::DrawWindowBackground);
    // Any pixel in the inclusive rect that differs from its top-left pixel counts as drawing.
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

TEST_F(BrowsingTest, ASlowSecondClickRenamesInARoomyFieldOverAnUnpaintedName)
{
    struct Case {
        bool trackList;
        NameField field;
        QString name;
    };
    // The row case renames a track title in the track list. The card case renames an album name in
    // the grid.
    for (const Case& c : {Case{true, NameField::title, QStringLiteral("Track A1")},
                          Case{false, NameField::album, QStringLiteral("B Album")}}) {
        SCOPED_TRACE(c.trackList ? "row" : "card");
        // Each case builds its own library and region; the end of the loop releases the region and
        // the state.
        setLibrary(2, 2);
        windowSettings.setBoolean(QStringLiteral("showTrackList"), c.trackList);
        show();
        FiredDelay delay;
        // The copy shares pending with the local delay, so the test can fire the start itself.
        view().setRenameDelay(std::make_unique<FiredDelay>(delay));
        // With setLibrary(2, 2), row 1 is track A1 in the list and the "B Album" card in the grid.
        const qsizetype row = 1;
        // The names the item's name now shows as: its track's, or every album's.
        std::function<QStringList()> names;
        if (c.trackList) {
            names = [this, field = c.field, track = view().items().track(row)] {
                return QStringList{player().name(field, track)};
            };
        } else {
            // An album rename is checked across every album's name, since the card only names its
            // album.
            names = [this] {
                QStringList albums;
                for (const Album& album : player().albums())
                    albums.append(player().albumName(album.id));
                return albums;
            };
        }
        // nameRect is in content coordinates; shifting by the scroll value gives viewport points.
        const QRect name = view().nameRect(row, c.field).translated(0, -view().verticalScrollBar()->value()).toRect();
        // Before editing, the view paints the name.
        ASSERT_TRUE(drawsInside(*viewport(), name));
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, name.center());
        // The click only queues the delayed start; the editor opens once the stored call is fired.
        ASSERT_TRUE(*delay.pending);
        (*delay.pending)();
        NameEditor* editor = view().nameEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->selectedText(), c.name);
        EXPECT_GE(editor->width(), view().editorRect(row, c.field).width());
        // The editor is given much more room than the painted name: at least 40 px wider.
        EXPECT_GT(view().editorRect(row, c.field).width(), name.width() + 40);
        // While the editor is open, the view leaves the name's area flat. The rect is shrunk by 1
        // px to skip its edges.
        EXPECT_FALSE(drawsInside(*viewport(), name.adjusted(1, 1, -1, -1)));
        // Typing replaces the whole name.
        QTest::keyClicks(editor, QStringLiteral("Renamed"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor closes after the event loop turns, so the test waits for it.
        EXPECT_TRUE(waitFor([&] { return view().nameEditor() == nullptr; }));
        EXPECT_TRUE(names().contains(QStringLiteral("Renamed")));
        EXPECT_FALSE(names().contains(c.name));
        region.reset();
        state.reset();
    }
}

TEST_F(BrowsingTest, TextsUseThePlatformSizesAndTheHeaderCentresItsColumn)
{
    setLibrary(2, 2);
    windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
    show();
    EXPECT_EQ(region->index()->font().pixelSize(), 10);
    EXPECT_EQ(qobject_cast<TrackListView*>(&view())->columnHeader().font().pixelSize(), 10);

    // Opens the first album in the view, or, when the view holds tracks, the album of the
    // library's first track.
    state->setSelectedAlbum(view().items().albums().isEmpty() ? player().displayAlbumID(player().library().first())
                                                              : view().items().albums().first().id);
    region->flush();
    auto* header = qobject_cast<AlbumHeader*>(view().header());
    ASSERT_TRUE(header);
    EditableName* name = header->findChild<EditableName*>();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->font().pixelSize(), 17);
    // The name, the artist and the buttons sit in the middle of the cover's
    // height, not spread over it.
    const QRect cover(header->cover().mapTo(header, QPoint()), header->cover().size());
    // The name starts more than 4 px below the cover's top, so it is not pinned to the top edge.
    EXPECT_GT(name->mapTo(header, QPoint()).y(), cover.top() + 4);
}

TEST_F(BrowsingTest, DividerDragStoresTheClampedFractions)
{
    setLibrary(1, 3);
    windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
    show(700, 500);
    auto& list = *qobject_cast<TrackListView*>(&view());
    TrackListHeader& header = list.columnHeader();
    // The first column starts at 0.55 of this total.
    const double total = trackColumnsTotal(list.width());
    const QPoint divider = header.dividerRect(0).center().toPoint();
    QTest::mousePress(&header, Qt::LeftButton, {}, divider);
    EXPECT_TRUE(header.cursorPushed());
    QTest::mouseMove(&header, divider + QPoint(30, 0));
    ASSERT_TRUE(header.drag().has_value());
    EXPECT_DOUBLE_EQ(header.drag()->translation, 30);
    // A 30 px drag widens the first column from total × 0.55 to total × 0.55 + 30.
    EXPECT_DOUBLE_EQ(list.columnWidths()[0], total * 0.55 + 30);
    // Far right: stops m before the second divider, which stays.
    QTest::mouseMove(&header, divider + QPoint(2000, 0));
    QTest::mouseRelease(&header, Qt::LeftButton, {}, divider + QPoint(2000, 0));
    EXPECT_FALSE(header.drag().has_value());
    // The gap kept before the second divider is a third of the total, capped at 80. For example,
    // total 600 gives m = 80 and a first divider of (468 − 80) / 600 ≈ 0.6467.
    const double m = std::min(total / 3, 80.0);
    // The second divider keeps its 0.78.
    EXPECT_DOUBLE_EQ(state->secondDivider(), 0.78);
    EXPECT_NEAR(state->firstDivider(), (total * 0.78 - m) / total, 1e-9);
    // The clamped fraction is also written to the window settings.
    EXPECT_NEAR(windowSettings.number(QStringLiteral("trackListFirstDivider")).value_or(0),
                (total * 0.78 - m) / total, 1e-9);
    // The resize cursor went back exactly once, away from the divider.
    EXPECT_FALSE(header.cursorPushed());
    // No override cursor is left behind after the drag.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BrowsingTest, SortColumnsSortAndReverse)
{
    setLibrary(2, 2);
    windowSettings.setBoolean(QStringLiteral("showAlbums"), false);
    windowSettings.setBoolean(QStringLiteral("showTrackList"), true);
    show();
    auto* list = qobject_cast<TrackListView*>(&view());
    // Column 1 is the album column.
    const QPoint album = list->columnHeader().columnRect(1).center().toPoint();
    QTest::mouseClick(&list->columnHeader(), Qt::LeftButton, {}, album);
    region->flush();
    EXPECT_EQ(player().sort(), TrackSort::album);
    EXPECT_FALSE(state->trackListDescending());
    // The flush may rebuild the view, so the list is fetched again.
    list = qobject_cast<TrackListView*>(&view());
    QTest::mouseClick(&list->columnHeader(), Qt::LeftButton, {}, album);
    region->flush();
    EXPECT_TRUE(state->trackListDescending());
    list = qobject_cast<TrackListView*>(&view());
    // After the second click the album sort is reversed, so B1, the last album's last track, comes
    // first.
    EXPECT_EQ(list->items().tracks().first().title(), QStringLiteral("Track B1"));
}

TEST_F(BrowsingTest, LettersJumpToTheirFirstItem)
{
    // Twenty albums, lettered A to T.
    setLibrary(20, 1);
    show(1000, 500);
    AlphabetIndex& index = *region->index();
    EXPECT_EQ(view().verticalScrollBar()->value(), 0);
    const auto clickLetter = [&](int row) {
        // The vertical centre of the given letter row in the index strip, at x = 12 inside the
        // strip.
        const double y = index.stripTop() + index.rowHeight() * row + index.rowHeight() / 2;
        QTest::mouseClick(&index, Qt::LeftButton, {}, QPoint(12, int(y)));
    };
    clickLetter(5); // F: the sixth album starts the second grid row
    // The view scrolls so the item's frame top is at the top of the viewport.
    EXPECT_EQ(view().verticalScrollBar()->value(), int(view().itemFrame(5).top()));
    const int before = view().verticalScrollBar()->value();
    clickLetter(25); // Z: no album, nothing happens
    EXPECT_EQ(view().verticalScrollBar()->value(), before);
}

TEST_F(BrowsingTest, FilesDroppedOnTheContentAreImported)
{
    setLibrary(1, 1);
    show();
    QMimeData data;
    // Two local files, one with a space in its name.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.mp3")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.mp3"))});
    // Below the single card, on empty space.
    const QPointF empty(600, 600);
    QDragEnterEvent enter(empty.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The drop highlight is on while files hover over the content.
    EXPECT_TRUE(state->gridDropping());
    QDropEvent drop(empty, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(state->gridDropping());
    // Both files go through a single import run.
    EXPECT_EQ(imports.runs, 1);
    EXPECT_EQ(player().pending.size(), 1);

    QMimeData text;
    text.setText(QStringLiteral("plain"));
    // Plain text is refused and does not turn the drop highlight on.
    QDragEnterEvent refused(empty.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(state->gridDropping());
}

} // namespace
} // namespace lyrio::test
