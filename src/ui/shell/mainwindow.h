#pragma once

#include <QMainWindow>
#include <QPointer>

#include "ui/sheets/downloadprogresssheet.h"
#include "ui/sheets/preferenceswindow.h"

#include <functional>

class QAction;

namespace lyrio {

class AppearanceController;
class FileReveal;
class ArtworkLibrary;

class LibraryView;
class MissingArtwork;
class Player;
class SettingsStore;

// What the window's commands reach beyond the models.
struct WindowServices {
    std::function<void()> chooseFiles; // the "Add Music" open panel
    std::function<void(QWidget* window)> importAudioCD; // shows the CD import sheet
    // The sections of the Preferences window, made when it first opens.
    std::function<QList<PreferencesSection*>()> preferenceSections;
};

// The single library window "Lyrio": the library view and the menu bar
// (File, Edit, View, Appearance, Playback, Help), the download progress
// sheet and the Preferences window. Opens with the size, place and full
// screen of the last run (880 × 710 at first). Main thread only; every
// model and the settings store must outlive it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(Player& player, ArtworkLibrary& artwork, MissingArtwork& download, AppearanceController& appearance,
               FileReveal& reveal, SettingsStore& settings, WindowServices services);

    [[nodiscard]] LibraryView* libraryView() const { return m_view; }
    [[nodiscard]] QAction* addMusicAction() const { return m_addMusic; }
    [[nodiscard]] QAction* importCDAction() const { return m_importCD; }
    [[nodiscard]] QAction* downloadArtworkAction() const { return m_downloadArtwork; }
    [[nodiscard]] QAction* playAction() const { return m_play; }
    [[nodiscard]] QAction* fullScreenAction() const { return m_fullScreen; }
    [[nodiscard]] QList<QAction*> appearanceActions() const { return m_appearance; }
    [[nodiscard]] DownloadProgressSheet* downloadSheet() const { return m_downloadSheet; }
    [[nodiscard]] QAction* preferencesAction() const { return m_preferences; }
    // Open or null.
    [[nodiscard]] PreferencesWindow* preferencesWindow() const { return m_preferencesWindow; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void showPreferences();
    void buildAppearanceMenu();
    void buildPlaybackMenu();
    void buildHelpMenu();
    void refreshDownloadEnabled();
    void refreshPlayTitle();
    void refreshAppearanceChecks();
    void followDownload();

    Player& m_player;
    MissingArtwork& m_download;
    AppearanceController& m_appearanceController;
    WindowServices m_services;
    LibraryView* m_view;
    QAction* m_addMusic = nullptr;
    QAction* m_importCD = nullptr;
    QAction* m_downloadArtwork = nullptr;
    QAction* m_play = nullptr;
    QAction* m_fullScreen = nullptr;
    QList<QAction*> m_appearance;
    QPointer<DownloadProgressSheet> m_downloadSheet;
    QAction* m_preferences = nullptr;
    QPointer<PreferencesWindow> m_preferencesWindow;
};

} // namespace lyrio
