/*
 * Hosts the browsing content view, an optional album header inside it, and the alphabet index, and
 * keeps them in step with LibraryState and Player signals. Changes of browsing identity schedule a
 * rebuild, which deletes and recreates the content view. Library, query, sort and name changes
 * schedule a reload, which rereads the items in place. Both kinds of request go through at most
 * one queued flush per event-loop turn, and a pending rebuild clears a pending reload. After each
 * rebuild or reload, updateLetters records the first row for each letter so that a click on the
 * index can jump there.
 */
#include "ui/browsing/browsingregion.h"

#include "library/player.h"
#include "ui/browsing/albumgridview.h"
#include "ui/browsing/albumheader.h"
#include "ui/browsing/alphabetindex.h"
#include "ui/browsing/browsingaccessible.h"
#include "ui/browsing/browsinggeometry.h"
#include "ui/browsing/browsingmodel.h"
#include "ui/browsing/cover.h"
#include "ui/browsing/gridmetrics.h"
#include "ui/browsing/tracklistview.h"
#include "ui/controls/palette.h"
#include "ui/state/librarystate.h"

#include <QResizeEvent>

#include <algorithm>

namespace lyrio {

namespace {

// The index's row height follows the region's height within these bounds.
constexpr double indexMinimumRow = 10;
constexpr double indexMaximumRow = 21;
// Height kept outside the letter rows; the rest is split into 26 rows in relayout.
constexpr double indexRoom = 22;

} // namespace

BrowsingRegion::BrowsingRegion(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_artwork(artwork)
    , m_actions(std::move(actions))
{
    // Before any view exists, so that screen readers never meet a view
    // through the plain list interface.
    installBrowsingAccessibility();
    // Browsing identity changes rebuild the content view.
    connect(&state, &LibraryState::browsingChanged, this, &BrowsingRegion::scheduleRebuild);
    Player& player = state.player();
    // Library, query, order and name changes only reread the items.
    for (const auto signal : {&Player::libraryChanged, &Player::queryChanged, &Player::sortChanged,
                              &Player::albumSortChanged, &Player::namesChanged})
        connect(&player, signal, this, &BrowsingRegion::scheduleReload);
    // A click jumps only to a letter recorded by the latest updateLetters pass; letters without
    // rows do nothing.
    m_index = new AlphabetIndex(indexAlphabet(), [this](const QString& letter) {
        if (m_content && m_letterRows.contains(letter))
            m_content->jumpTo(m_letterRows.value(letter));
    }, this);
    // Runs at once rather than through the queue, so content() and view() are non-null as soon as
    // the constructor returns.
    rebuild();
}

BrowsingRegion::~BrowsingRegion()
{
    // Taking the widgets down ends an open inline rename with a save, which
    // changes the names; the reload that asks for must not reach this
    // region once its own part is gone.
    disconnect(&m_state.player(), nullptr, this, nullptr);
    disconnect(&m_state, nullptr, this, nullptr);
}

QWidget* BrowsingRegion::content() const
{
    return m_content;
}

void BrowsingRegion::scheduleRebuild()
{
    m_rebuildPending = true;
    // std::exchange returns the old flag, so only the first request in a turn queues a flush;
    // later ones only set their pending bit.
    if (!std::exchange(m_flushQueued, true))
        QMetaObject::invokeMethod(this, &BrowsingRegion::flush, Qt::QueuedConnection);
}

void BrowsingRegion::scheduleReload()
{
    m_reloadPending = true;
    if (!std::exchange(m_flushQueued, true))
        QMetaObject::invokeMethod(this, &BrowsingRegion::flush, Qt::QueuedConnection);
}

void BrowsingRegion::flush()
{
    m_flushQueued = false;
    // A rebuild also clears a waiting reload, so one flush does at most one of the two.
    if (std::exchange(m_rebuildPending, false)) {
        m_reloadPending = false;
        rebuild();
    } else if (std::exchange(m_reloadPending, false)) {
        reload();
    }
}

void BrowsingRegion::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's first frame shows what the Player holds now (the library
    // from the track cache), not an empty grid that fills a frame later.
    if (m_flushQueued)
        flush();
}

void BrowsingRegion::rebuild()
{
    // Keys go on in the new content (a card opened with Return, say).
    const bool hadFocus = m_content && m_content->hasFocus();
    delete m_content;
    // The header was parented to the old view's viewport by setHeader, so deleting the view
    // destroyed it too.
    m_header = nullptr;
    if (m_state.showTrackList())
        m_content = new TrackListView(m_state, m_artwork, m_actions, this);
    else
        m_content = new AlbumGridView(m_state, m_artwork, m_actions, this);
    // The header is shown only for an open album that has tracks; reload applies the same test.
    if (m_state.selectedAlbum() && !m_state.browsedTracks().isEmpty()) {
        m_header = new AlbumHeader(m_state, m_artwork, m_actions);
        m_content->setHeader(m_header);
        // The album is read when a drop arrives, not when the header is built, so the target
        // follows the album open at that moment.
        m_content->setHeaderDropCover(&m_header->cover(), [&state = m_state]() -> std::optional<ArtworkTarget> {
            if (const auto& open = state.selectedAlbum())
                return ArtworkTarget::album(*open);
            return std::nullopt;
        });
    }
    relayout();
    m_content->show();
    if (hadFocus)
        m_content->setFocus(Qt::OtherFocusReason);
    updateLetters();
}

void BrowsingRegion::reload()
{
    if (!m_content)
        return;
    const bool wantsHeader = m_state.selectedAlbum() && !m_state.browsedTracks().isEmpty();
    // Only rebuild creates or drops the header, so a change in whether one is wanted forces a
    // rebuild instead of a reread.
    if (wantsHeader != (m_header != nullptr)) {
        rebuild();
        return;
    }
    m_content->reload();
    if (m_header)
        m_header->reload();
    updateLetters();
}

void BrowsingRegion::updateLetters()
{
    m_letterRows.clear();
    if (!m_content)
        return;
    const BrowsingModel& items = m_content->items();
    Player& player = m_state.player();
    const AlbumSort albumSort = player.albumSort();
    // The key follows what is shown: album keys for albums, title or album keys for a track list,
    // and the Player's sort key otherwise.
    std::function<QString(qsizetype)> keyOf;
    if (items.holdsAlbums()) {
        keyOf = [&](qsizetype i) { return key(albumSort, items.albums().at(i).id); };
    } else if (m_state.displaysAlbums() && m_state.showTrackList()) {
        // A list sorted by title is indexed by title; any other list order is indexed by its album
        // key.
        const bool byTitle = m_state.listSort() == TrackSort::title;
        keyOf = [&, byTitle](qsizetype i) {
            const Track& track = items.track(i);
            return byTitle ? player.name(NameField::title, track) : key(albumSort, player.displayAlbumID(track));
        };
    } else {
        keyOf = [&](qsizetype i) { return player.sortKey(items.track(i)); };
    }
    QSet<QString> available;
    for (const auto& [letter, row] : firstByLetter(items.count(), keyOf)) {
        m_letterRows.insert(letter, row);
        available.insert(letter);
    }
    // The index is told which letters have rows.
    m_index->setAvailable(available);
}

void BrowsingRegion::relayout()
{
    const BrowsingGeometry geometry = browsingGeometry(width(), m_state.showTrackList());
    if (m_content)
        m_content->setGeometry(int(geometry.gutter), 0, int(geometry.contentWidth), height());
    m_index->setGeometry(int(geometry.indexX), 0, int(BrowsingGeometry::indexWidth), height());
    // With a height of 542, (542 - 22) / 26 gives rows of 20; at 200 the quotient 6.8 is raised to
    // 10, and at 700 the quotient 26.1 is lowered to 21.
    m_index->setRowHeight(std::clamp((height() - indexRoom) / 26.0, indexMinimumRow, indexMaximumRow));
}

void BrowsingRegion::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void BrowsingRegion::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The index colours are refetched only when the palette changes.
    if (event->type() == QEvent::PaletteChange) {
        const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
        m_index->setColours(colours.foreground, colours.accent);
    }
}

} // namespace lyrio
