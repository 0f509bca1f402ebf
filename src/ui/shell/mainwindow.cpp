/*
 * Builds the library window: a LibraryView as central widget, then six menus wired to the player,
 * the artwork download and the appearance controller. Refresh methods keep enabled states, titles
 * and checks in step with model signals. Optional services from WindowServices are checked before
 * use: a missing file or CD service makes its command do nothing, and a missing preferences
 * provider disables Preferences. The download progress sheet opens whenever the artwork download
 * starts running.
 */
#include "ui/shell/mainwindow.h"

#include "library/player.h"
#include "online/missingartwork.h"
#include "ui/sheets/downloadprogresssheet.h"
#include "ui/shell/appearancecontroller.h"
#include "ui/shell/libraryview.h"
#include "ui/shell/windowplacement.h"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QMessageBox>

namespace lyrio {

MainWindow::MainWindow(Player& player, ArtworkLibrary& artwork, MissingArtwork& download,
                       AppearanceController& appearance, FileReveal& reveal, SettingsStore& settings,
                       WindowServices services)
    : m_player(player)
    , m_download(download)
    , m_appearanceController(appearance)
    , m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Lyrio"));
    LibraryServices viewServices;
    viewServices.chooseFiles = m_services.chooseFiles;
    // The view gets only chooseFiles from the window's services; CD import and preferences stay
    // with this window's menus.
    m_view = new LibraryView(player, artwork, download, reveal, settings, viewServices, this);
    setCentralWidget(m_view);
    resize(880, 710);

    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildAppearanceMenu();
    buildPlaybackMenu();
    buildHelpMenu();
    // Last: a remembered full screen checks its menu item.
    new WindowPlacement(*this, settings);

    // Nothing calls followDownload here, so a download already running at construction gets no
    // sheet until its running state next changes.
    connect(&download, &MissingArtwork::runningChanged, this, &MainWindow::followDownload);
}

void MainWindow::buildFileMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_addMusic = file->addAction(QStringLiteral("Add Music…"));
    m_addMusic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_addMusic, &QAction::triggered, this, [this] {
        if (m_services.chooseFiles)
            m_services.chooseFiles();
    });
    m_importCD = file->addAction(QStringLiteral("Import Audio CD…"));
    connect(m_importCD, &QAction::triggered, this, [this] {
        if (m_services.importAudioCD)
            m_services.importAudioCD(this);
    });
    m_downloadArtwork = file->addAction(QStringLiteral("Download Missing Album Artwork…"));
    connect(m_downloadArtwork, &QAction::triggered, this, [this] { m_download.downloadMissingArtwork(); });
    // Download is enabled only while no download runs, the library has music and no import is
    // under way; each of these signals re-checks all three conditions.
    for (const auto signal : {&Player::libraryChanged, &Player::importingChanged})
        connect(&m_player, signal, this, &MainWindow::refreshDownloadEnabled);
    connect(&m_download, &MissingArtwork::runningChanged, this, &MainWindow::refreshDownloadEnabled);
    refreshDownloadEnabled();

    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("Close Window"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, &QWidget::close);
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Queued, so the quit is delivered from the event loop after the action's triggered handling
    // has returned, not from inside it.
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
}

void MainWindow::buildEditMenu()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    m_preferences = edit->addAction(QStringLiteral("Preferences…"));
    m_preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Without a sections provider the command stays disabled, so showPreferences never calls an
    // empty std::function.
    m_preferences->setEnabled(bool(m_services.preferenceSections));
    connect(m_preferences, &QAction::triggered, this, &MainWindow::showPreferences);
}

void MainWindow::showPreferences()
{
    // The QPointer reads null once a close has deleted the window through WA_DeleteOnClose, so the
    // next call builds a fresh window with freshly made sections.
    if (!m_preferencesWindow) {
        // One window at a time, kept until closed, at its natural size.
        m_preferencesWindow = new PreferencesWindow(m_services.preferenceSections(), this);
        m_preferencesWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_preferencesWindow->show();
    m_preferencesWindow->raise();
    m_preferencesWindow->activateWindow();
}

void MainWindow::buildViewMenu()
{
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    m_fullScreen = view->addAction(QStringLiteral("Full Screen"));
    m_fullScreen->setCheckable(true);
    m_fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    // The checked state here is only the requested mode; changeEvent later sets it from the real
    // window state.
    connect(m_fullScreen, &QAction::triggered, this, [this](bool on) {
        if (on)
            showFullScreen();
        else
            showNormal();
    });
}

void MainWindow::buildAppearanceMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Appearance"));
    // Not exclusive: choosing the checked item must leave it checked.
    for (const NightShift shift : allNightShifts()) {
        QAction* item = menu->addAction(QStringLiteral("Light Shift: ") % storedText(shift));
        item->setCheckable(true);
        // Refreshing here, not only on nightShiftChanged, re-checks an item that the click
        // unchecked when the shift chosen was already the current one.
        connect(item, &QAction::triggered, this, [this, shift] {
            m_appearanceController.setNightShift(shift);
            refreshAppearanceChecks();
        });
        m_appearance.append(item);
    }
    connect(&m_appearanceController, &AppearanceController::nightShiftChanged, this,
            &MainWindow::refreshAppearanceChecks);
    refreshAppearanceChecks();
}

void MainWindow::buildPlaybackMenu()
{
    QMenu* playback = menuBar()->addMenu(QStringLiteral("&Playback"));
    // Empty until refreshPlayTitle, called below and on playingChanged and selectedChanged, sets
    // Play or Pause.
    m_play = playback->addAction(QString());
    m_play->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_play, &QAction::triggered, this, [this] { m_player.toggle(); });
    for (const auto signal : {&Player::playingChanged, &Player::selectedChanged})
        connect(&m_player, signal, this, &MainWindow::refreshPlayTitle);
    refreshPlayTitle();
    QAction* previous = playback->addAction(QStringLiteral("Previous Track"));
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    connect(previous, &QAction::triggered, this, [this] { m_player.previous(); });
    QAction* next = playback->addAction(QStringLiteral("Next Track"));
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    connect(next, &QAction::triggered, this, [this] { m_player.next(); });
}

void MainWindow::buildHelpMenu()
{
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("About Lyrio"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("About Lyrio"),
                           QStringLiteral("<b>Lyrio</b> ") % QApplication::applicationVersion()
                               % QStringLiteral("<p>A music player for your own library.</p>"));
    });
}

void MainWindow::refreshDownloadEnabled()
{
    m_downloadArtwork->setEnabled(!m_download.running() && !m_player.library().isEmpty() && !m_player.importing());
}

void MainWindow::refreshPlayTitle()
{
    m_play->setText(m_player.transportShowsPause() ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void MainWindow::refreshAppearanceChecks()
{
    const NightShift current = m_appearanceController.nightShift();
    // Index i of m_appearance matches index i of allNightShifts, since both were built in the same
    // loop order.
    for (qsizetype i = 0; i < m_appearance.size(); ++i)
        m_appearance[i]->setChecked(allNightShifts().at(i) == current);
}

void MainWindow::followDownload()
{
    // A sheet that has closed reads null here, so the next run opens a new one; while one is open,
    // or when the download stops, nothing happens.
    if (!m_download.running() || m_downloadSheet)
        return;
    m_downloadSheet = new DownloadProgressSheet(m_download, this);
    m_downloadSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_downloadSheet->open();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Keeps the Full Screen check true to the window whether the change came from the menu, the
    // restored placement or the system.
    if (event->type() == QEvent::WindowStateChange)
        m_fullScreen->setChecked(isFullScreen());
}

} // namespace lyrio
