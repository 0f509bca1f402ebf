#pragma once

#include "ui/browsing/browsingview.h"
#include "ui/browsing/columnwidths.h"

#include <array>

namespace lyrio {

class TrackListHeader;

// The list layout: one row per track of the list's tracks (the album track
// list in album browsing, the browsed tracks otherwise, reversed when the
// mode's descending flag is set) under a pinned column header.
class TrackListView : public BrowsingView {
    Q_OBJECT

public:
    TrackListView(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent = nullptr);

    void reload() override;
    // The list's rows, also the list every row's actions hand the player.
    [[nodiscard]] QList<Track> actionTracks() const override;
    // The three column widths now, a divider drag included.
    [[nodiscard]] std::array<double, 3> columnWidths() const;
    [[nodiscard]] TrackListHeader& columnHeader() const { return *m_columnHeader; }

    [[nodiscard]] QRectF itemFrame(qsizetype row) const override;
    [[nodiscard]] std::pair<qsizetype, qsizetype> rowsIn(const QRectF& rect) const override;
    [[nodiscard]] double contentHeight() const override;
    [[nodiscard]] ItemHit hitItem(qsizetype row, const QPointF& point) const override;
    [[nodiscard]] QRectF nameRect(qsizetype row, NameField field) const override;
    [[nodiscard]] QRectF editorRect(qsizetype row, NameField field) const override;
    [[nodiscard]] double verticalPadding() const override { return listmetrics::verticalPadding; }
    [[nodiscard]] double leadingPadding() const override { return listmetrics::leadingPadding; }
    [[nodiscard]] QList<NameField> nameFields() const override;

protected:
    void tileClicked(qsizetype row) override;
    void tileDoubleClicked(qsizetype row) override;
    void nameSelect(qsizetype row) override { selectTrack(row); }
    void namePlay(qsizetype row) override { tileDoubleClicked(row); }
    void nameSave(qsizetype row, NameField field, const QString& text) override;
    [[nodiscard]] QString nameValue(qsizetype row, NameField field) const override;
    [[nodiscard]] QFont nameFont(NameField field) const override;
    void paintItem(QPainter& painter, qsizetype row, const QRectF& frame) override;
    void fillMenu(QMenu& menu, qsizetype row) override;
    [[nodiscard]] std::optional<ArtworkTarget> coverTarget(qsizetype) const override { return std::nullopt; }
    [[nodiscard]] QRectF coverRect(qsizetype) const override { return {}; }
    [[nodiscard]] bool isListLayout() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;

private:
    // The column of a name field within a row: its left edge and width.
    [[nodiscard]] std::pair<double, double> column(NameField field) const;
    // The row's leading icon, or its number while an album is open.
    void paintStatus(QPainter& painter, qsizetype row, const QRectF& rect);

    TrackListHeader* m_columnHeader = nullptr;
    QFont m_titleFont;
    QFont m_bodyFont;
    QFont m_numberFont;
};

} // namespace lyrio
