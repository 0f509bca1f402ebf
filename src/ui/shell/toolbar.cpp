/*
 * Builds the library window's top strip and keeps it in step with LibraryState and the Player. The
 * main row is a QHBoxLayout with back, home, the Library menu, a stretch, the import spinner, the
 * search field and its button. The centre group is a child widget outside that layout, placed by
 * hand in placeCentreGroup on every refresh and resize. Buttons and menu items only write state.
 * The state's and Player's change signals call refresh, which re-reads everything. The three menus
 * are cleared and rebuilt on each aboutToShow, so they always show the current state.
 */
#include "ui/shell/toolbar.h"

#include "library/player.h"
#include "ui/controls/divider.h"
#include "ui/controls/iconbutton.h"
#include "ui/controls/spinner.h"
#include "ui/state/librarystate.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QShortcut>
#include <QToolButton>

namespace lyrio {

namespace {

// Shared by both rows: spacing is the gap between widgets and also the margin kept around the
// centre group; minimumCentreSpacing is the floor for its narrowed gaps.
constexpr qreal iconSize = 16;
constexpr int spacing = 18;
constexpr int minimumCentreSpacing = 2;

// A toolbar menu that Return and Enter open too, as a click does.
class MenuButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Keys that isActivationKey accepts open the popup at once and go no further; every other key
    // takes QToolButton's own handling.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isActivationKey(*event)) {
            showMenu();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

// InstantPopup opens the menu on any click, with no separate arrow. The menu is owned by the
// button and starts empty; callers fill it from aboutToShow.
QToolButton* menuButton(const QString& text, QFont::Weight weight, QWidget* parent)
{
    auto* button = new MenuButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont font = button->font();
    font.setPixelSize(16);
    font.setWeight(weight);
    button->setFont(font);
    button->setMenu(new QMenu(button));
    return button;
}

// One checkable item per option under a disabled title line, the way a
// picker shows inside a menu.
template <typename Value>
void addPicker(QMenu& menu, const QString& title, const QList<Value>& options, Value current,
               const std::function<void(Value)>& choose)
{
    // A disabled action serves as the picker's heading and cannot be chosen.
    menu.addAction(title)->setEnabled(false);
    // A QActionGroup is exclusive by default, so checking one option unchecks the others.
    auto* group = new QActionGroup(&menu);
    for (const Value option : options) {
        QAction* item = menu.addAction(storedText(option));
        item->setCheckable(true);
        item->setChecked(option == current);
        group->addAction(item);
        // choose and option are captured by value, so each item still calls choose with its own
        // option after the loop has ended.
        QObject::connect(item, &QAction::triggered, &menu, [choose, option] { choose(option); });
    }
}

} // namespace

void shuffleLibrary(Player& player)
{
    const TrackList tracks = player.tracks();
    // Returning on an empty list keeps bounded() from getting a zero bound; it needs a positive
    // one.
    if (tracks.isEmpty())
        return;
    // bounded(n) gives an index in [0, n): with 5 tracks, 0 to 4.
    const Track track = tracks.at(QRandomGenerator::system()->bounded(tracks.size()));
    player.setShuffle(true);
    player.play(track, tracks);
}

// The widgets are created in row order, and refresh runs last because it touches every member
// pointer.
Toolbar::Toolbar(LibraryState& state, ToolbarActions actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_player(state.player())
    , m_actions(std::move(actions))
{
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    m_back = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Back to Albums"), iconSize, this);
    // Back only closes the open album. refresh enables it only while an album is selected.
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_state.setSelectedAlbum(std::nullopt); });
    auto* backShortcut = new QShortcut(this);
    backShortcut->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_Left)});
    connect(backShortcut, &QShortcut::activated, this, [this] {
        // A QShortcut fires whatever the button's state, so the check makes the shortcut do
        // nothing when no album is open.
        if (m_back->isEnabled())
            m_state.setSelectedAlbum(std::nullopt);
    });
    row->addWidget(m_back);

    m_home = new IconButton(QStringLiteral("house"), QStringLiteral("Home: Show All Tracks"), iconSize, this);
    connect(m_home, &QAbstractButton::clicked, this, &Toolbar::goHome);
    row->addWidget(m_home);

    row->addWidget(new Divider(21, this));

    m_libraryMenu = menuButton(QStringLiteral("Library"), QFont::DemiBold, this);
    m_libraryMenu->setAccessibleName(QStringLiteral("Library"));
    // The menu is rebuilt on each opening, so the unavailable count and the batch items are
    // current.
    connect(m_libraryMenu->menu(), &QMenu::aboutToShow, this, [this] { fillLibraryMenu(*m_libraryMenu->menu()); });
    row->addWidget(m_libraryMenu);

    // The stretch pushes the spinner, the search field and the search button to the right end.
    row->addStretch(1);

    m_importIndicator = new Spinner(this);
    m_importIndicator->setToolTip(QStringLiteral("Importing music"));
    m_importIndicator->setAccessibleName(QStringLiteral("Importing music"));
    row->addWidget(m_importIndicator);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search library"));
    m_search->setAccessibleName(QStringLiteral("Search library"));
    m_search->setFixedWidth(116);
    m_search->setClearButtonEnabled(false);
    // The filter catches Escape and mirrors the field's focus into LibraryState; see eventFilter.
    m_search->installEventFilter(this);
    // textEdited fires only for user edits and not for setText. The queryChanged handler below can
    // therefore write the field without feeding the query back to the Player.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_player.setQuery(text); });
    row->addWidget(m_search);

    m_searchButton = new IconButton(QStringLiteral("magnifyingglass"), QStringLiteral("Search"), iconSize, this);
    connect(m_searchButton, &QAbstractButton::clicked, this, &Toolbar::toggleSearch);
    auto* find = new QShortcut(QKeySequence::Find, this);
    // Unlike the search button, Find never toggles: it always opens search and focuses the field.
    connect(find, &QShortcut::activated, this, [this] {
        m_state.setSearching(true);
        m_state.setSearchFocused(true);
    });
    row->addWidget(m_searchButton);

    // The centre group floats over the main row, centred in the toolbar.
    m_centre = new QWidget(this);
    auto* centre = new QHBoxLayout(m_centre);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(spacing);
    // The text stays empty until refresh sets it to Albums or Tracks.
    m_modeMenu = menuButton(QString(), QFont::DemiBold, m_centre);
    connect(m_modeMenu->menu(), &QMenu::aboutToShow, this, [this] { fillModeMenu(*m_modeMenu->menu()); });
    centre->addWidget(m_modeMenu);
    m_shuffle = new IconButton(QStringLiteral("shuffle"), QStringLiteral("Shuffle Library"), iconSize, m_centre);
    connect(m_shuffle, &QAbstractButton::clicked, this, [this] { shuffleLibrary(m_player); });
    centre->addWidget(m_shuffle);
    // The icon and label of this button and of m_mode are set by refresh.
    m_layout = new IconButton(QString(), QString(), iconSize, m_centre);
    connect(m_layout, &QAbstractButton::clicked, this, [this] {
        // Any inline rename is ended and the scroll reset before the layout flips. Each of these
        // calls, and the flip, emits browsingChanged.
        m_state.requestRenameEnd();
        m_state.resetTracksScroll();
        m_state.setShowTrackList(!m_state.showTrackList());
    });
    centre->addWidget(m_layout);
    m_mode = new IconButton(QString(), QString(), iconSize, m_centre);
    connect(m_mode, &QAbstractButton::clicked, this, [this] {
        // The flip reads displaysAlbums, not showAlbums. With showAlbums true and an album open,
        // displaysAlbums is false, so setShowAlbums(true) changes nothing and closing the album
        // returns to the album grid.
        m_state.setShowAlbums(!m_state.displaysAlbums());
        m_state.setSelectedAlbum(std::nullopt);
    });
    centre->addWidget(m_mode);
    m_sortMenu = menuButton(QStringLiteral("ABC"), QFont::Bold, m_centre);
    m_sortMenu->setAccessibleName(QStringLiteral("Sort A–Z"));
    connect(m_sortMenu->menu(), &QMenu::aboutToShow, this, [this] { fillSortMenu(*m_sortMenu->menu()); });
    centre->addWidget(m_sortMenu);
    // raise keeps the floating group above the row's widgets where they overlap.
    m_centre->raise();

    connect(&m_state, &LibraryState::browsingChanged, this, &Toolbar::refresh);
    connect(&m_state, &LibraryState::searchingChanged, this, &Toolbar::refresh);
    // State to widget: gaining searchFocused focuses the field, and losing it takes focus away
    // only if the field has it.
    connect(&m_state, &LibraryState::searchFocusedChanged, this, [this] {
        if (m_state.searchFocused())
            m_search->setFocus(Qt::OtherFocusReason);
        else if (m_search->hasFocus())
            m_search->clearFocus();
    });
    connect(&m_player, &Player::importingChanged, this, &Toolbar::refresh);
    connect(&m_player, &Player::discProgressChanged, this, &Toolbar::refresh);
    connect(&m_player, &Player::queryChanged, this, [this] {
        // The comparison skips a redundant setText, which would move the cursor to the end of the
        // text.
        if (m_search->text() != m_player.query())
            m_search->setText(m_player.query());
    });
    refresh();
}

void Toolbar::refresh()
{
    const bool albums = m_state.displaysAlbums();
    m_back->setEnabled(m_state.selectedAlbum().has_value());
    // The spinner shows only while importing, and stays hidden whenever discProgress() reads as
    // set.
    m_importIndicator->setVisible(m_player.importing() && !m_player.discProgress());
    m_search->setVisible(m_state.searching());
    m_searchButton->setIconName(m_state.searching() ? QStringLiteral("xmark") : QStringLiteral("magnifyingglass"));
    m_searchButton->setLabel(m_state.searching() ? QStringLiteral("Close Search") : QStringLiteral("Search"));
    m_modeMenu->setText(albums ? QStringLiteral("Albums") : QStringLiteral("Tracks"));
    m_modeMenu->setAccessibleName(m_modeMenu->text());
    const bool list = m_state.showTrackList();
    m_layout->setIconName(list ? QStringLiteral("square.grid.2x2") : QStringLiteral("list.bullet"));
    m_layout->setLabel(list ? QStringLiteral("Show Artwork Grid") : QStringLiteral("Show List"));
    m_mode->setIconName(albums ? QStringLiteral("music.note") : QStringLiteral("opticaldisc"));
    m_mode->setLabel(albums ? QStringLiteral("Show Tracks") : QStringLiteral("Show Albums"));
    m_sortMenu->setToolTip(albums ? QStringLiteral("Sort Albums") : QStringLiteral("Sort Tracks"));
    // The mode menu's text and the visible right-end widgets change the room available, so the
    // centre group is placed again.
    placeCentreGroup();
}

void Toolbar::goHome()
{
    m_state.resetTracksScroll();
    m_state.setShowAlbums(false);
    m_state.setSelectedAlbum(std::nullopt);
    m_state.setSelectedTiles({});
    m_state.requestRenameEnd();
    m_state.setSearching(false);
    m_state.setSearchFocused(false);
    m_player.setQuery(QString());
}

void Toolbar::toggleSearch()
{
    if (m_state.searching()) {
        closeSearch();
        return;
    }
    m_state.setSearching(true);
    m_state.setSearchFocused(true);
}

// Closing search also empties the query, so the list shows everything again.
void Toolbar::closeSearch()
{
    m_state.setSearching(false);
    m_state.setSearchFocused(false);
    m_player.setQuery(QString());
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search) {
        // Escape in the field closes search and is consumed, so it goes no further.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            closeSearch();
            return true;
        }
        // Widget to state. setSearchFocused emits only on a change, so the focus handler it
        // triggers does not loop back here.
        if (event->type() == QEvent::FocusIn)
            m_state.setSearchFocused(true);
        else if (event->type() == QEvent::FocusOut)
            m_state.setSearchFocused(false);
    }
    return QWidget::eventFilter(watched, event);
}

void Toolbar::fillLibraryMenu(QMenu& menu)
{
    // clear is needed because the same QMenu is refilled on every opening.
    menu.clear();
    connect(menu.addAction(QStringLiteral("Add Files or Folders…")), &QAction::triggered, this, [this] {
        // chooseFiles may be an empty std::function, and calling one would throw.
        if (m_actions.chooseFiles)
            m_actions.chooseFiles();
    });
    connect(menu.addAction(QStringLiteral("Recover Music/Lyrio Copies…")), &QAction::triggered, this,
            [this] { m_state.setConfirmRecovery(true); });
    // The retry item appears only when something is unavailable; a count of 3 gives "Retry 3
    // Unavailable Tracks".
    if (const int count = m_player.unavailableCount(); count >= 1) {
        const QString title = QStringLiteral("Retry ") % QString::number(count) % QStringLiteral(" Unavailable Tracks");
        connect(menu.addAction(title), &QAction::triggered, this, [this] { m_player.restore(); });
    }
    if (m_actions.appendBatchItems)
        m_actions.appendBatchItems(menu);
}

void Toolbar::fillModeMenu(QMenu& menu)
{
    menu.clear();
    connect(menu.addAction(QStringLiteral("Albums")), &QAction::triggered, this, [this] {
        m_state.setShowAlbums(true);
        m_state.setSelectedAlbum(std::nullopt);
    });
    connect(menu.addAction(QStringLiteral("Tracks")), &QAction::triggered, this, [this] {
        m_state.resetTracksScroll();
        m_state.setShowAlbums(false);
        m_state.setSelectedAlbum(std::nullopt);
    });
}

void Toolbar::fillSortMenu(QMenu& menu)
{
    menu.clear();
    if (m_state.displaysAlbums() && m_state.showTrackList()) {
        addPicker<TrackSort>(menu, QStringLiteral("Sort Songs A–Z"), allTrackSorts(), m_state.listSort(),
                             [this](TrackSort sort) { m_state.setListSort(sort); });
    } else if (m_state.displaysAlbums()) {
        addPicker<AlbumSort>(menu, QStringLiteral("Sort Albums A–Z"), allAlbumSorts(), m_player.albumSort(),
                             [this](AlbumSort sort) { m_player.setAlbumSort(sort); });
    } else {
        addPicker<TrackSort>(menu, QStringLiteral("Sort Tracks A–Z"), allTrackSorts(), m_player.sort(),
                             [this](TrackSort sort) { m_player.setSort(sort); });
    }
}

void Toolbar::placeCentreGroup()
{
    // Centred between the library menu and whatever the right end shows (the
    // import indicator, the search field, the search button); shifted aside
    // where centring would cover them, and its gaps narrowed where even that
    // does not make room.
    layout()->activate();
    const int leftEdge = m_libraryMenu->geometry().right() + spacing;
    int rightEdge = m_searchButton->geometry().left();
    // isVisibleTo(this) rather than isVisible, so the result is right even before the toolbar
    // itself is shown.
    for (const QWidget* end : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_importIndicator)}) {
        if (end->isVisibleTo(this))
            rightEdge = std::min(rightEdge, end->geometry().left());
    }
    rightEdge -= spacing;
    auto* row = static_cast<QHBoxLayout*>(m_centre->layout());
    const int gaps = row->count() - 1;
    // The full spacing is restored before measuring, so a gap narrowed at an earlier, tighter
    // width does not stay narrow.
    row->setSpacing(spacing);
    QSize size = m_centre->sizeHint();
    if (size.width() > rightEdge - leftEdge && gaps > 0) {
        const int excess = size.width() - (rightEdge - leftEdge);
        // The excess is spread over the gaps, rounding up. With 5 widgets there are 4 gaps, and an
        // excess of 10 takes (10+3)/4 = 3 from each, giving 15. The gaps never go below 2.
        row->setSpacing(std::max(minimumCentreSpacing, spacing - (excess + gaps - 1) / gaps));
        size = m_centre->sizeHint();
    }
    const int centred = (width() - size.width()) / 2;
    // Centred if that fits, otherwise pushed left of rightEdge, and leftEdge wins over both.
    // Example: toolbar 800, group 300, so centred is 250. With rightEdge 500 the place becomes
    // min(250, 200) = 200, and with leftEdge 150 it stays 200.
    const int left = std::max(std::min(centred, rightEdge - size.width()), leftEdge);
    m_centre->setGeometry(left, (height() - size.height()) / 2, size.width(), size.height());
}

void Toolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCentreGroup();
}

} // namespace lyrio
