/*
 * Builds the header of an open album: its cover on the left, and a column on the right with the
 * editable album name, the artist and a row of buttons. Every action reads LibraryState's selected
 * album and browsed tracks when it runs, not when the header is built, so one header serves
 * whatever album is open. reload() copies the cover, name and artist from that state, and changed
 * artwork triggers it again.
 */
#include "ui/browsing/albumheader.h"

#include "library/player.h"
#include "online/artworklibrary.h"
#include "ui/browsing/albumgridview.h"
#include "ui/browsing/cover.h"
#include "ui/controls/editablename.h"
#include "ui/controls/palette.h"
#include "ui/state/librarystate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lyrio {

namespace {

// Pixel sizes: the square cover, and the gaps between the cover and the column, between column
// rows and between buttons.
constexpr int coverSize = 96;
constexpr int rowSpacing = 18;
constexpr int columnSpacing = 6;
constexpr int buttonSpacing = 12;
constexpr int secondTitlePixels = 17;

} // namespace

AlbumHeader::AlbumHeader(LibraryState& state, ArtworkLibrary& artwork, const BrowsingActions& actions,
                         QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_artwork(artwork)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    m_cover = new Cover(coverSize, this);
    row->addWidget(m_cover, 0, Qt::AlignVCenter);
    // The cover gets a context menu only when a filler for it is given.
    if (actions.fillAlbumCoverMenu) {
        m_cover->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_cover, &QWidget::customContextMenuRequested, this,
                [this, &state, fill = actions.fillAlbumCoverMenu](const QPoint& pos) {
                    if (!state.selectedAlbum())
                        return;
                    auto* menu = new QMenu(this);
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    fill(*menu, *state.selectedAlbum());
                    // An empty menu is deleted instead of shown; a menu that is shown deletes
                    // itself once closed.
                    if (menu->isEmpty())
                        delete menu;
                    else
                        menu->popup(m_cover->mapToGlobal(pos));
                });
    }

    auto* column = new QVBoxLayout;
    column->setSpacing(columnSpacing);
    // The first callable reads the pending rename request; the second ends it and then reads it
    // again.
    RenameRequest request{[&state] { return state.renameRequest(); },
                          [&state] {
                              state.requestRenameEnd();
                              return state.renameRequest();
                          }};
    Player& player = state.player();
    EditableName::Actions nameActions;
    // Selecting the name selects the first browsed track, both as a tile and as the Player's
    // selection within the browsed tracks.
    nameActions.select = [&state, &player] {
        const QList<Track> tracks = state.browsedTracks();
        if (tracks.isEmpty())
            return;
        state.setSelectedTiles({TileID(tracks.first().id())});
        player.select(tracks.first(), tracks);
    };
    nameActions.play = [&state, &player] {
        const QList<Track> tracks = state.browsedTracks();
        if (!tracks.isEmpty())
            player.activateTrack(tracks.first(), tracks);
    };
    // The album is renamed through its first track. If the new name leaves no library track shown
    // under the open album's id, the album closes instead of staying open with nothing in it.
    nameActions.save = [&state, &player](const QString& text) {
        const QList<Track> tracks = state.browsedTracks();
        if (tracks.isEmpty())
            return;
        player.rename(NameField::album, tracks.first(), text);
        const auto& open = state.selectedAlbum();
        const QList<Track>& library = player.library();
        if (open && std::none_of(library.cbegin(), library.cend(),
                                 [&](const Track& track) { return player.displayAlbumID(track) == *open; }))
            state.setSelectedAlbum(std::nullopt);
    };
    m_name = new EditableName(QStringLiteral("Album Name"), std::move(request), std::move(nameActions),
                              makeTimerDelay(), this);
    QFont title = font();
    title.setPixelSize(secondTitlePixels);
    title.setBold(true);
    m_name->setFont(title);
    column->addWidget(m_name);

    m_artist = new QLabel(this);
    m_artist->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_artist);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    auto* play = new QPushButton(QStringLiteral("Play Album"), this);
    connect(play, &QPushButton::clicked, this, [&state, &player] {
        const QList<Track> tracks = state.browsedTracks();
        if (!tracks.isEmpty())
            player.play(tracks.first(), tracks);
    });
    buttons->addWidget(play);
    if (actions.fillAlbumArtworkMenu) {
        auto* menuButton = new QToolButton(this);
        menuButton->setText(QStringLiteral("Artwork"));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(menuButton);
        // The menu is cleared and refilled each time before it shows, so its entries always match
        // the album that is open at that moment.
        connect(menu, &QMenu::aboutToShow, this, [menu, &state, fill = actions.fillAlbumArtworkMenu] {
            menu->clear();
            if (state.selectedAlbum())
                fill(*menu, *state.selectedAlbum());
        });
        menuButton->setMenu(menu);
        buttons->addWidget(menuButton);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignVCenter);
    connect(&artwork, &ArtworkLibrary::imagesChanged, this, &AlbumHeader::reload);
    reload();
}

void AlbumHeader::reload()
{
    const auto& open = m_state.selectedAlbum();
    // With no open album the widgets keep what they last showed.
    if (!open)
        return;
    const QList<Track> tracks = m_state.browsedTracks();
    m_cover->setArt(albumArt(m_artwork, *open, tracks));
    // The name comes from the Player's album name of the first track, and falls back to the id's
    // name only when there are no tracks.
    m_name->setValue(tracks.isEmpty() ? open->name() : m_state.player().name(NameField::album, tracks.first()));
    m_artist->setText(open->artist());
}

QSize AlbumHeader::sizeHint() const
{
    // The header is never shorter than the cover.
    return {QWidget::sizeHint().width(), std::max(coverSize, QWidget::sizeHint().height())};
}

} // namespace lyrio
