#pragma once

#include "library/names.h"
#include "ui/browsing/browsingactions.h"
#include "ui/state/tileid.h"

#include <QBasicTimer>
#include <QListView>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

class QMenu;

namespace lyrio {

class ArtworkLibrary;
class BrowsingModel;
class DelayedCall;
class LibraryState;
class NameEditor;
class RenameStarter;
class ThumbnailCache;

// What lies under a point of an item.
struct ItemHit {
    enum class Kind { none, tile, name };
    Kind kind = Kind::none;
    NameField field = NameField::title; // for names
    bool cover = false; // the tile part is a cover (an artwork drop target)
};

// The scrolling browsing content shared by the card grid and the track
// list: items laid out by arithmetic over a flat model, so painting,
// hit-testing and scrolling touch only what is visible. It owns the
// selection gestures (clicks on empty space, the marquee), file drops, the
// inline name editors and the context menus; subclasses lay out and paint
// their cards or rows.
//
// Coordinates: "content" points have their origin at the top-left of the
// scroll content; the viewport shows them shifted by the scroll offset.
// Screen readers reach the items through the interfaces of
// browsingaccessible.h, with the same actions as clicks and keys.
// Main thread only.
class BrowsingView : public QListView {
    Q_OBJECT

public:
    BrowsingView(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent = nullptr);
    ~BrowsingView() override;

    [[nodiscard]] BrowsingModel& items() const { return *m_model; }
    // A widget scrolled with the content above the items (the open album's
    // header); null for none.
    void setHeader(QWidget* header);
    [[nodiscard]] QWidget* header() const { return m_header; }
    // A part of the header that takes dropped files as artwork for
    // `target()` (the open album's cover); null for none.
    void setHeaderDropCover(QWidget* cover, std::function<std::optional<ArtworkTarget>()> target);
    // Scrolls so that the item at `row` is at the top.
    void jumpTo(qsizetype row);
    // Rereads the items (after a change of the library, names or order).
    virtual void reload() = 0;
    // The list handed to the player for a track's actions.
    [[nodiscard]] virtual QList<Track> actionTracks() const;

    void setThumbnailCache(ThumbnailCache* cache);
    void setRenameDelay(std::unique_ptr<DelayedCall> delay);
    // The inline editor open now, or null.
    [[nodiscard]] NameEditor* nameEditor() const { return m_editor; }

    // --- Layout, in content points ---------------------------------------------
    [[nodiscard]] virtual QRectF itemFrame(qsizetype row) const = 0;
    // The rows whose frames may meet `rect`: [first, last).
    [[nodiscard]] virtual std::pair<qsizetype, qsizetype> rowsIn(const QRectF& rect) const = 0;
    [[nodiscard]] virtual double contentHeight() const = 0;
    [[nodiscard]] virtual ItemHit hitItem(qsizetype row, const QPointF& point) const = 0;
    // Where a name of an item sits: the text itself, which takes clicks.
    [[nodiscard]] virtual QRectF nameRect(qsizetype row, NameField field) const = 0;
    // Where the inline editor of a name goes: the whole room the name may
    // take (its column in a row, the card's text width), so that a longer
    // name is seen as it is typed.
    [[nodiscard]] virtual QRectF editorRect(qsizetype row, NameField field) const = 0;
    [[nodiscard]] QPointF toContent(const QPointF& viewportPoint) const;
    // The top of the first item: below the header, if any.
    [[nodiscard]] double itemsTop() const;
    [[nodiscard]] virtual double verticalPadding() const = 0;
    [[nodiscard]] virtual double leadingPadding() const = 0;
    // The frames of the tiles laid out now (visible, or nearly).
    [[nodiscard]] QHash<TileID, QRectF> laidOutFrames() const;

    // --- Item actions, shared by clicks, keys and screen readers -------------
    // A single click on the item's tile: selects it (and singles out a track).
    void selectItem(qsizetype row);
    // A double click on it: opens the album, or plays, pauses or resumes the track.
    void openItem(qsizetype row);
    // Opens the inline editor of one of the item's names at once.
    void renameItem(qsizetype row, NameField field);
    // Pops up the item's context menu at a global position; answers at once.
    void showItemMenu(qsizetype row, const QPoint& globalPos);
    [[nodiscard]] bool isItemSelected(qsizetype row) const;
    // The names an item shows that can be renamed, in display order.
    [[nodiscard]] virtual QList<NameField> nameFields() const = 0;
    // What a double click on an item does, as screen readers name it.
    [[nodiscard]] QString openActionName() const;
    // The item whose frame holds a viewport point; none in the gaps.
    [[nodiscard]] std::optional<qsizetype> itemAt(const QPoint& viewportPoint) const;
    // Where the items start among the view's screen-reader children: its
    // visible child widgets (the album header, an inline editor) live in the
    // viewport, which screen readers find first, before the items.
    [[nodiscard]] int firstAccessibleItem() const;
    // Changes whenever the items are reread, so that handles to items from
    // before can tell they are stale.
    [[nodiscard]] quint64 itemsGeneration() const { return m_generation; }

    // Selects the tiles a marquee from `from` to `to` (content points)
    // meets; when finished, singles out the first selected track in the
    // player (except in the album grid).
    void selectArea(const QPointF& from, const QPointF& to, bool finished);
    // Shift-click and Shift+arrows: selects the items from the anchor (the
    // item last clicked or toggled) to `row`, which becomes current.
    void extendSelection(qsizetype row);
    // Ctrl-click and Ctrl+Space: adds the item to the selection or takes it
    // out; it becomes current and the anchor.
    void toggleItem(qsizetype row);
    // Ctrl+A: every item shown.
    void selectAllItems();

    // QAbstractItemView
    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

protected:
    // Clicks on a tile's own area (cover, row background, status icon).
    virtual void tileClicked(qsizetype row) = 0;
    virtual void tileDoubleClicked(qsizetype row) = 0;
    // The select, play and save actions of a name.
    virtual void nameSelect(qsizetype row) = 0;
    virtual void namePlay(qsizetype row) = 0;
    virtual void nameSave(qsizetype row, NameField field, const QString& text) = 0;
    [[nodiscard]] virtual QString nameValue(qsizetype row, NameField field) const = 0;
    [[nodiscard]] virtual QFont nameFont(NameField field) const = 0;
    virtual void paintItem(QPainter& painter, qsizetype row, const QRectF& frame) = 0;
    virtual void fillMenu(QMenu& menu, qsizetype row) = 0;
    // The artwork target of a cover at `row`.
    [[nodiscard]] virtual std::optional<ArtworkTarget> coverTarget(qsizetype row) const = 0;
    [[nodiscard]] virtual QRectF coverRect(qsizetype row) const = 0;
    // Album browsing with the grid layout: a marquee touches no player.
    [[nodiscard]] virtual bool isAlbumGrid() const { return false; }
    [[nodiscard]] virtual bool isListLayout() const { return false; }
    // Items side by side in one row of the layout.
    [[nodiscard]] virtual qsizetype columnCount() const { return 1; }

    // Shows the model; subclasses call it once their layout can answer.
    void attachModel();
    [[nodiscard]] QImage thumbnail(const ArtworkRef& art, double size) const;
    // What the paint under way redraws, in content points; items may skip
    // their parts outside it (arriving thumbnails redraw only the covers).
    [[nodiscard]] const QRegion& exposed() const { return m_exposed; }
    // Whether the name is being edited now: its editor shows it, so the item
    // leaves it unpainted beneath.
    [[nodiscard]] bool isEditing(qsizetype row, NameField field) const;
    // Tracks a rename may have emptied the open album of: closes it then.
    void closeAlbumIfGone();
    void selectTrack(qsizetype row);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    [[nodiscard]] int horizontalOffset() const override { return 0; }
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex&) const override { return false; }
    [[nodiscard]] QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }

    LibraryState& m_state;
    ArtworkLibrary& m_artwork;
    BrowsingActions m_actions;

private:
    struct Hit {
        qsizetype row = -1;
        ItemHit item;
    };
    [[nodiscard]] Hit hitAt(const QPointF& viewportPoint) const;
    [[nodiscard]] std::optional<qsizetype> coverAt(const QPointF& viewportPoint) const;
    void openEditor(qsizetype row, NameField field, const TileID& tile);
    void closeEditor();
    void placeHeader();
    void setDropCover(std::optional<qsizetype> row);
    [[nodiscard]] bool overHeaderCover(const QPointF& viewportPoint) const;
    void setHeaderDropTargeted(bool targeted);
    // Moves the current item by a navigation key, selecting it or extending
    // the selection to it; answers whether it was one.
    bool navigate(int key, bool extend);
    // The item the keyboard acts on: the current one, else the first selected.
    [[nodiscard]] qsizetype focusedRow() const;
    // The keys of the items; answers whether the key was one.
    bool handleItemKey(const QKeyEvent& event);
    void followMarquee(const QPointF& viewportPoint);
    // After a selection changed by more than a click: the first selected
    // track becomes the player's selection (except in the album grid).
    void singleOutFirstSelected();
    // Shift extends, Ctrl toggles; answers false for a plain gesture.
    bool selectWithModifiers(qsizetype row, Qt::KeyboardModifiers modifiers);
    void paintFocusRing(QPainter& painter);
    void autoScroll();
    [[nodiscard]] ThumbnailCache& thumbnails() const;
    void repaintCovers();

    BrowsingModel* m_model = nullptr;
    ThumbnailCache* m_thumbnails = nullptr;
    QMetaObject::Connection m_thumbnailsReady;
    QTimer* m_coverFrame = nullptr;
    QRegion m_exposed;
    QPointer<QWidget> m_header;
    std::unique_ptr<RenameStarter> m_starter;
    NameEditor* m_editor = nullptr;
    std::optional<std::pair<TileID, NameField>> m_edited; // what m_editor edits
    std::optional<QPointF> m_pressPoint; // content points, a press on empty space
    bool m_marqueeDragging = false;
    QPointF m_marqueePointer; // viewport points, the last position of a marquee drag
    QBasicTimer m_autoScroll;
    std::optional<qsizetype> m_dropCover;
    std::optional<TileID> m_anchor; // where Shift extends the selection from
    bool m_keyboardLeads = false; // a key moved the focus since the last click
    QPointer<QWidget> m_headerCover;
    std::function<std::optional<ArtworkTarget>()> m_headerCoverTarget;
    QPointer<QWidget> m_headerDropBorder;
    quint64 m_generation = 0;
};

} // namespace lyrio
