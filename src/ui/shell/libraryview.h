#pragma once

#include <QBasicTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace lyrio {

class AlertPresenter;
class ArtworkLibrary;
class BrowsingRegion;
class DropOverlay;
class EmptyLibraryView;
class FileReveal;
class LibraryActions;
class LibraryDialogs;
class MissingArtwork;
class FullScreenObserver;
class LibraryState;
class NoMatchView;
class PlaybackBar;
class Player;
class SettingsStore;
class Toolbar;
class TrackSpaceShortcut;

// What the library window needs from the application beyond its models.
struct LibraryServices {
    std::function<void()> chooseFiles; // the open panel for adding music
};

// The content of the library window: the toolbar, the CD progress line, the
// browsing region (or the empty-library or no-match view) and the playback
// bar over the window background; the 0.25 s clock driving the playback
// position; the window-wide file drop with its highlight; the alert; the
// space bar. Main thread only; the models must outlive it.
class LibraryView : public QWidget {
    Q_OBJECT

public:
    LibraryView(Player& player, ArtworkLibrary& artwork, MissingArtwork& download, FileReveal& reveal,
        SettingsStore& settings, LibraryServices services, QWidget* parent = nullptr);
    ~LibraryView() override;

    [[nodiscard]] LibraryState& state() const { return *m_state; }
    [[nodiscard]] LibraryActions& actions() const { return *m_actions; }
    [[nodiscard]] LibraryDialogs& dialogs() const { return *m_dialogs; }
    [[nodiscard]] Toolbar* toolbar() const { return m_toolbar; }
    [[nodiscard]] AlertPresenter* alerts() const { return m_alerts; }
    [[nodiscard]] DropOverlay* dropOverlay() const { return m_dropOverlay; }
    // The child shown in the content area: the empty-library view, the
    // no-match view or the browsing region.
    [[nodiscard]] QWidget* currentContent() const;
    [[nodiscard]] EmptyLibraryView* emptyLibraryView() const { return m_empty; }
    [[nodiscard]] NoMatchView* noMatchView() const { return m_noMatch; }
    [[nodiscard]] BrowsingRegion* browsingRegion() const { return m_browsing; }
    [[nodiscard]] PlaybackBar* playbackBar() const { return m_playbackBar; }
    // The clock that has the player follow the sound's position: it runs
    // only while playing in a window that is shown and not minimised.
    [[nodiscard]] bool positionClockRunning() const { return m_clock.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A press on the background that moves past the drag distance with the
    // button held moves the window; a click, or a press on a label or a
    // control, never does, so their double clicks arrive whole.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab goes in reading order: the toolbar left to right, the content,
    // the playback bar left to right, and round again.
    bool focusNextPrevChild(bool next) override;

private:
    void chooseContent();
    // Gives the keyboard to the browsing content (or, while it shows none,
    // to the window), where the space bar and the arrows mean something.
    void focusContent();
    [[nodiscard]] QList<QWidget*> tabChain() const;
    void refreshDiscProgress();
    void applyFullScreenPadding();
    void followPlaying();

    Player& m_player;
    ArtworkLibrary& m_artwork;
    LibraryServices m_services;
    LibraryState* m_state;
    LibraryActions* m_actions;
    LibraryDialogs* m_dialogs;
    Toolbar* m_toolbar;
    QWidget* m_discLine;
    QLabel* m_discLabel;
    QProgressBar* m_discBar;
    QStackedWidget* m_content;
    QWidget* m_waiting; // blank, while the saved library is restored
    EmptyLibraryView* m_empty;
    NoMatchView* m_noMatch;
    BrowsingRegion* m_browsing;
    PlaybackBar* m_playbackBar;
    DropOverlay* m_dropOverlay;
    AlertPresenter* m_alerts;
    FullScreenObserver* m_fullScreen = nullptr;
    TrackSpaceShortcut* m_space = nullptr;
    QBasicTimer m_clock;
    std::optional<QPointF> m_movePress; // global, a press on the background
};

} // namespace lyrio
