// Files dropped onto the browsing view: imported as music, or taken as
// artwork when dropped onto a cover.
#include "ui/browsing/browsingview.h"

#include "library/player.h"
#include "ui/browsing/dropdecision.h"
#include "ui/controls/artworkdropborder.h"
#include "ui/state/librarystate.h"

#include <QDragEnterEvent>

namespace lyrio {

// Deletes the previous border before making one on the new cover; a null cover leaves no header
// drop target.
void BrowsingView::setHeaderDropCover(QWidget* cover, std::function<std::optional<ArtworkTarget>()> target)
{
    delete m_headerDropBorder;
    m_headerCover = cover;
    m_headerCoverTarget = std::move(target);
    m_headerDropBorder = cover ? new ArtworkDropBorder(cover) : nullptr;
}

void BrowsingView::setDropCover(std::optional<qsizetype> row)
{
    // Repaints only when the targeted card actually changes, since this runs on every drag move.
    if (m_dropCover == row)
        return;
    m_dropCover = row;
    viewport()->update();
}

bool BrowsingView::overHeaderCover(const QPointF& viewportPoint) const
{
    // The header cover counts only while it exists, is visible and has a target function.
    if (!m_headerCover || !m_headerCover->isVisible() || !m_headerCoverTarget)
        return false;
    // The cover's rectangle is mapped into viewport coordinates so that drag positions can be
    // compared with it directly.
    const QRect cover(m_headerCover->mapTo(viewport(), QPoint(0, 0)), m_headerCover->size());
    return cover.contains(viewportPoint.toPoint());
}

void BrowsingView::setHeaderDropTargeted(bool targeted)
{
    if (m_headerDropBorder)
        m_headerDropBorder->setVisible(targeted);
}

// Files dragged over the content are imported; over a cover (a card's or
// the open album's) they go to the artwork drop instead. Drags without a
// file location are refused.
void BrowsingView::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFileUrls(event->mimeData()).isEmpty()) {
        event->ignore();
        // A drag without files also clears the grid's drop highlight.
        m_state.setGridDropping(false);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Runs the move logic at once, so the cover or grid highlight appears at entry rather than
    // only after the first move.
    dragMoveEvent(event);
}

void BrowsingView::dragMoveEvent(QDragMoveEvent* event)
{
    if (droppedFileUrls(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // Without receiveFiles no cover is a target, and every file drop is imported.
    const bool takesArtwork = bool(m_actions.receiveFiles);
    const bool header = takesArtwork && overHeaderCover(event->position());
    // The header cover is checked first; cards are looked up only when the pointer is not over it.
    const auto cover = takesArtwork && !header ? coverAt(event->position()) : std::nullopt;
    setDropCover(cover);
    setHeaderDropTargeted(header);
    // The grid shows its import highlight only when no cover is targeted.
    m_state.setGridDropping(!cover && !header);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void BrowsingView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropCover(std::nullopt);
    setHeaderDropTargeted(false);
    m_state.setGridDropping(false);
    event->accept();
}

void BrowsingView::dropEvent(QDropEvent* event)
{
    const QList<QUrl> files = droppedFileUrls(event->mimeData());
    std::optional<ArtworkTarget> target;
    // The target is resolved before the highlights are cleared, again header first and then a
    // card.
    if (m_actions.receiveFiles) {
        if (overHeaderCover(event->position()))
            target = m_headerCoverTarget();
        else if (const auto cover = coverAt(event->position()))
            target = coverTarget(*cover);
    }
    // Highlights are cleared on every drop, including one carrying no files.
    setDropCover(std::nullopt);
    setHeaderDropTargeted(false);
    m_state.setGridDropping(false);
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    bool accepted = true;
    // Artwork drops go through receiveFiles, which may refuse them; imports are handed to the
    // player and always count as accepted.
    if (target)
        accepted = m_actions.receiveFiles(files, target);
    else
        m_state.player().add(files, false, false);
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace lyrio
