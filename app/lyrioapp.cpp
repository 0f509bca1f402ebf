#include "lyrioapp.h"

#include "import/choosefiles.h"
#include "import/trackcache.h"
#include "media/mediastore.h"
#include "online/formeralbumcarry.h"
#include "platform/decodingfileplayer.h"
#include "platform/freedmemory.h"
#include "platform/hugepages.h"
#include "platform/standardfolders.h"
#include "ui/playback/playbackbar.h"
#include "ui/sheets/discimportsheet.h"
#include "ui/sheets/discsection.h"
#include "ui/sheets/formatssection.h"
#include "ui/sheets/loudnesssection.h"
#include "ui/shell/libraryview.h"
#include "ui/shell/openedfiles.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace lyrio {

namespace {

// Past this the window shows what has come so far (or the blank content of
// a restore under way).
constexpr int longestWaitForTheLibrary = 500;
// How long after an import run (the restore at the start among them) its
// work has settled.
constexpr int settledAfterImport = 1000;

// The saved library's cache, read in the background from here on: the
// library's build begins, and huge pages serve it (see beforeToolkit()).
TrackCacheLoad startingTheLibrary(QFuture<QSet<QString>> savedPathTexts)
{
    allowHugePages(true);
    return {defaultTrackCacheFile(), TrackCacheScope{folders::home(), MediaStore::root().toLocalFile()},
            std::move(savedPathTexts)};
}

} // namespace

void LyrioApp::beforeToolkit()
{
    // Huge pages pay for themselves in the burst of building the library
    // (at 100,000 tracks they halve the start), not in the toolkit's own
    // start: that spreads small allocations over huge pages which then
    // stay mostly empty, some 6 MB at 10,000 tracks for no gain in speed.
    allowHugePages(false);
}

LyrioApp::LyrioApp()
    : m_cacheLoad(startingTheLibrary(m_savedPathTexts.future()))
    , m_player(MediaStore::root())
    , m_loudnessSettings(SettingsStore::standard())
    , m_loudness(m_player, m_loudnessSettings)
    , m_engine(m_player, [](const QUrl& url) { return openAudioFilePlayer(url); })
    , m_discReader(m_artwork)
    , m_importer(m_player, &m_discReader)
    , m_missingArtwork(m_player, m_artwork)
    , m_appearance(m_colorScheme, SettingsStore::standard())
{
    // The cached tracks hold the saved paths' own texts: at 100,000 tracks,
    // some 16 MB that a copy of each would take.
    m_savedPathTexts.start();
    m_savedPathTexts.addResult(m_player.savedPaths());
    m_savedPathTexts.finish();
    m_engine.setTrackGainSource(std::bind_front(&LoudnessLibrary::linearGainFor, &m_loudness));
    WindowServices services;
    services.chooseFiles = [this] { chooseFiles(m_player, *m_openPanel); };
    services.importAudioCD = [this](QWidget* window) {
        auto* sheet = new DiscImportSheet(m_player, m_artwork, *m_openPanel, SettingsStore::standard(), window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    services.preferenceSections = [this] {
        return QList<PreferencesSection*>{new LoudnessSection(m_loudnessSettings, m_loudness),
                                          new FormatsSection(m_player), new DiscSection(SettingsStore::standard())};
    };
    // The saved library shows at once from the track cache; the restore then
    // reads only what changed.
    m_importer.useTrackCache(std::move(*m_cacheLoad));
    m_cacheLoad.reset();
    MotionPreference::setStandard(&m_motion);
    m_window = std::make_unique<MainWindow>(m_player, m_artwork, m_missingArtwork, m_appearance, m_reveal,
                                            SettingsStore::standard(), services);
    // The format line's tooltip tells the gain the playing track got.
    QLabel* format = m_window->libraryView()->playbackBar()->statusLine();
    const auto describeGain = [this, format] { format->setToolTip(m_loudness.currentGainText()); };
    QObject::connect(&m_loudness, &LoudnessLibrary::appliedGainChanged, format, describeGain);
    QObject::connect(&m_player, &Player::currentChanged, format, describeGain);
    describeGain();
    m_dialogPanel = std::make_unique<QFileDialogOpenPanel>(m_window.get());
    m_openPanel = std::make_unique<PortalOpenPanel>(*m_dialogPanel, m_window.get());
    m_artwork.setOpenPanel(m_openPanel.get());
    settleAfterImports();
}

LyrioApp::~LyrioApp()
{
    // The window's views and the media-player interface observe the models;
    // they go first.
    if (m_desktop)
        m_desktop->stop();
    m_window.reset();
    MotionPreference::setStandard(nullptr);
}

void LyrioApp::start()
{
    // The window's first frame is the library: the restore starts first and
    // the window waits for the tracks the cache holds (its file is read
    // while the application is built; a few milliseconds at 10,000 tracks),
    // though never long, since a restore without a usable cache reads every
    // file and the window shows them as they come.
    restoreOnce();
    if (!m_player.restoring() || !m_player.library().isEmpty()) {
        m_window->show();
        return;
    }
    auto* waiting = new QObject(m_window.get());
    const auto show = [this, waiting] {
        waiting->deleteLater();
        m_window->show();
    };
    QObject::connect(&m_player, &Player::libraryChanged, waiting, show);
    QObject::connect(&m_player, &Player::importingChanged, waiting, show);
    QTimer::singleShot(longestWaitForTheLibrary, waiting, show);
}

void LyrioApp::open(const QList<QUrl>& urls)
{
    addOpenedFiles(m_player, urls);
}

void LyrioApp::connectDesktop(DesktopSession& desktop)
{
    m_desktop = &desktop;
    desktop.start(m_player, {
                                .raise = [this] { raise(); },
                                .quit = [] { QCoreApplication::quit(); },
                                .artwork = [this](const Track& track) { return artworkFile(track); },
                            });
    QObject::connect(&desktop, &DesktopSession::opened, m_window.get(), [this](const QList<QUrl>& urls) {
        open(urls);
        raise();
    });
    QObject::connect(&desktop, &DesktopSession::activated, m_window.get(), [this] { raise(); });
    // Artwork applied or removed changes what the window shows.
    QObject::connect(&m_artwork, &ArtworkLibrary::imagesChanged, desktop.mpris(), &MprisService::refresh);
}

void LyrioApp::raise()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QUrl LyrioApp::artworkFile(const Track& track) const
{
    const AlbumID album = m_player.displayAlbumID(track);
    const ArtworkRef shown = m_artwork.trackArt(track, album);
    if (!shown)
        return {};
    if (!shown->storedFile().isEmpty())
        return QUrl::fromLocalFile(shown->storedFile());
    // Custom artwork is held in memory; its file lies in the artwork folder.
    for (const ArtworkTarget& target :
         {ArtworkTarget::track(track.url()), ArtworkTarget::album(album), ArtworkTarget::album(track.albumID())}) {
        if (m_artwork.custom(target) == shown)
            return QUrl::fromLocalFile(m_artwork.fileOf(target));
    }
    return {};
}

void LyrioApp::restoreOnce()
{
    if (m_restored)
        return;
    m_restored = true;
    m_player.restore();
    // Album names and artwork stored before albums were grouped by album
    // artist follow the albums once every saved track is back.
    if (!m_player.importing()) {
        carryOverFormerAlbums(m_player, m_artwork);
        m_settled->start();
        return;
    }
    auto* restored = new QObject(m_window.get());
    QObject::connect(&m_player, &Player::importingChanged, restored, [this, restored] {
        if (m_player.importing())
            return;
        carryOverFormerAlbums(m_player, m_artwork);
        restored->deleteLater();
    });
}

void LyrioApp::settleAfterImports()
{
    // Huge pages serve the burst of allocation of an import run. A moment
    // after the run, its work is over (what follows the start's restore
    // frees some 7 MB more at 10,000 tracks): the memory its passing data
    // took (the cache file's bytes, the listings rebuilt as tracks came
    // back) goes back to the system rather than waiting for later
    // allocations to let the heap purge it, and what the process touches
    // from then on is backed by small pages.
    m_settled = new QTimer(m_window.get());
    m_settled->setSingleShot(true);
    m_settled->setInterval(settledAfterImport);
    QObject::connect(m_settled, &QTimer::timeout, [] {
        allowHugePages(false);
        QThreadPool::globalInstance()->start(returnFreedMemory);
    });
    QObject::connect(&m_player, &Player::importingChanged, m_settled, [this] {
        if (!m_player.importing()) {
            m_settled->start();
            return;
        }
        m_settled->stop();
        allowHugePages(true);
    });
}

} // namespace lyrio
