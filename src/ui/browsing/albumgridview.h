#pragma once

#include "ui/browsing/browsingview.h"
#include "ui/browsing/gridmetrics.h"

namespace lyrio {

class ArtworkLibrary;

// The picture of an album: the album's custom artwork, else the custom
// artwork of a track's own tag album, else the first embedded artwork of
// its tracks, in track order; null for none.
[[nodiscard]] ArtworkRef albumArt(const ArtworkLibrary& artwork, const AlbumID& id, const QList<Track>& tracks);

// The card grid: album cards in album browsing, track cards in track
// browsing (the whole filtered library, or the open album's tracks).
class AlbumGridView : public BrowsingView {
    Q_OBJECT

public:
    AlbumGridView(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent = nullptr);

    void reload() override;
    [[nodiscard]] const GridMetrics& metrics() const { return m_metrics; }

    [[nodiscard]] QRectF itemFrame(qsizetype row) const override;
    [[nodiscard]] std::pair<qsizetype, qsizetype> rowsIn(const QRectF& rect) const override;
    [[nodiscard]] double contentHeight() const override;
    [[nodiscard]] ItemHit hitItem(qsizetype row, const QPointF& point) const override;
    [[nodiscard]] QRectF nameRect(qsizetype row, NameField field) const override;
    [[nodiscard]] QRectF editorRect(qsizetype row, NameField field) const override;
    [[nodiscard]] double verticalPadding() const override { return GridMetrics::verticalPadding; }
    [[nodiscard]] double leadingPadding() const override { return GridMetrics::padding; }
    [[nodiscard]] QList<NameField> nameFields() const override;

protected:
    void tileClicked(qsizetype row) override;
    void tileDoubleClicked(qsizetype row) override;
    void nameSelect(qsizetype row) override;
    void namePlay(qsizetype row) override;
    void nameSave(qsizetype row, NameField field, const QString& text) override;
    [[nodiscard]] QString nameValue(qsizetype row, NameField field) const override;
    [[nodiscard]] QFont nameFont(NameField field) const override;
    void paintItem(QPainter& painter, qsizetype row, const QRectF& frame) override;
    void fillMenu(QMenu& menu, qsizetype row) override;
    [[nodiscard]] std::optional<ArtworkTarget> coverTarget(qsizetype row) const override;
    [[nodiscard]] QRectF coverRect(qsizetype row) const override;
    [[nodiscard]] bool isAlbumGrid() const override;
    [[nodiscard]] qsizetype columnCount() const override { return m_metrics.columns; }
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Line {
        NameField field;
        QFont font;
        bool muted;
        double top; // below the cover's top
    };
    void relayout();
    [[nodiscard]] QList<Line> lines() const;
    [[nodiscard]] double cellHeight() const;
    [[nodiscard]] bool showsTrackNumbers() const;
    // Where a card in an open album writes its track number.
    [[nodiscard]] QRectF numberRect(const QRectF& frame) const;
    [[nodiscard]] QString lineText(qsizetype row, NameField field) const;

    GridMetrics m_metrics;
    QFont m_titleFont;
    QFont m_artistFont;
    QFont m_albumFont;
};

} // namespace lyrio
