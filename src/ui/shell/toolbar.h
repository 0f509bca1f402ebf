#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QMenu;
class QToolButton;

namespace lyrio {

class IconButton;
class LibraryState;
class Player;
class Spinner;

// What the toolbar asks of the window beyond its state.
struct ToolbarActions {
    // The open panel for adding music.
    std::function<void()> chooseFiles;
    // Appends the batch items of the selection to the library menu.
    std::function<void(QMenu&)> appendBatchItems;
};

// The strip across the top of the library window: back and home, the
// library menu, the mode and layout switches, shuffle, the sort menu, the
// import indicator and the search field. It keeps no state of its own: it
// reads and writes the window state and the Player. Main thread only.
class Toolbar : public QWidget {
    Q_OBJECT

public:
    Toolbar(LibraryState& state, ToolbarActions actions, QWidget* parent = nullptr);

    // The search field (shown while searching).
    [[nodiscard]] QLineEdit* searchField() const { return m_search; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void goHome();
    void toggleSearch();
    void closeSearch();
    void fillLibraryMenu(QMenu& menu);
    void fillModeMenu(QMenu& menu);
    void fillSortMenu(QMenu& menu);
    void placeCentreGroup();

    LibraryState& m_state;
    Player& m_player;
    ToolbarActions m_actions;
    IconButton* m_back;
    IconButton* m_home;
    QToolButton* m_libraryMenu;
    Spinner* m_importIndicator;
    QLineEdit* m_search;
    IconButton* m_searchButton;
    QWidget* m_centre;
    QToolButton* m_modeMenu;
    IconButton* m_shuffle;
    IconButton* m_layout;
    IconButton* m_mode;
    QToolButton* m_sortMenu;
};

// Plays one track of the visible list, drawn at random, with the whole
// visible list as the queue and shuffle on; nothing with an empty list.
void shuffleLibrary(Player& player);

} // namespace lyrio
