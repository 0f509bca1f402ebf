/*
 * Fills the browsing area with a content view beside an index column. It rebuilds whenever
 * LibraryState reports a browsing change or the player's library, query, sorts or names change.
 * rebuild makes one QListView with a TrackListModel on first use and reuses it later, loads the
 * tracks for the current mode, scrolls to the top and lays out again. relayout places the content
 * and the index from browsingGeometry on each rebuild and resize.
 */
#include "ui/browsingregion.h"

#include "library/player.h"
#include "ui/browsinggeometry.h"
#include "ui/librarystate.h"
#include "ui/tracklistmodel.h"

#include <QListView>
#include <QResizeEvent>

namespace lyrio {

BrowsingRegion::BrowsingRegion(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_artwork(artwork)
    , m_actions(std::move(actions))
{
    connect(&state, &LibraryState::browsingChanged, this, &BrowsingRegion::rebuild);
    Player& player = state.player();
    for (const auto signal : {&Player::libraryChanged, &Player::queryChanged, &Player::sortChanged,
                              &Player::albumSortChanged, &Player::namesChanged})
        connect(&player, signal, this, &BrowsingRegion::rebuild);
    // m_index must exist before rebuild, because relayout sets its geometry.
    m_index = new QWidget(this);
    rebuild();
}

void BrowsingRegion::rebuild()
{
    // Until the album grid and the sortable list arrive, every mode shows
    // the browsed tracks as a plain list.
    Player& player = m_state.player();
    // qobject_cast of a null m_content gives null, so only the first rebuild creates the view.
    auto* view = qobject_cast<QListView*>(m_content);
    if (!view) {
        view = new QListView(this);
        view->setFrameShape(QFrame::NoFrame);
        view->setMinimumSize(0, 0);
        view->setUniformItemSizes(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->viewport()->setAutoFillBackground(false);
        view->setAutoFillBackground(false);
        auto* model = new TrackListModel(player, view);
        view->setModel(model);
        // The model is owned by the view and captured by pointer. A double click plays the clicked
        // row with the model's whole list as context.
        connect(view, &QListView::doubleClicked, this, [this, model](const QModelIndex& index) {
            m_state.player().activateTrack(model->tracks().at(index.row()), model->tracks());
        });
        m_content = view;
        m_content->show();
    }
    // Album mode lists the tracks of all the player's albums; other modes list the browsed tracks.
    const QList<Track> tracks = m_state.displaysAlbums() ? m_state.albumListTracks(player.albums())
                                                         : m_state.browsedTracks();
    static_cast<TrackListModel*>(view->model())->setTracks(tracks);
    view->scrollToTop();
    relayout();
}

void BrowsingRegion::relayout()
{
    // Whether the track list shows changes the gutter, content width and index position that come
    // back.
    const BrowsingGeometry geometry = browsingGeometry(width(), m_state.showTrackList());
    if (m_content)
        m_content->setGeometry(int(geometry.gutter), 0, int(geometry.contentWidth), height());
    m_index->setGeometry(int(geometry.indexX), 0, int(BrowsingGeometry::indexWidth), height());
}

void BrowsingRegion::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace lyrio
