#pragma once

#include "cdimport/cdtrackimporter.h"
#include "desktop/desktopsession.h"
#include "import/importer.h"
#include "library/player.h"
#include "loudness/loudnesslibrary.h"
#include "loudness/loudnesssettings.h"
#include "online/artworklibrary.h"
#include "online/missingartwork.h"
#include "platform/widgets/desktopfilereveal.h"
#include "platform/widgets/portalcolorscheme.h"
#include "platform/widgets/portalmotionpreference.h"
#include "platform/widgets/portalopenpanel.h"
#include "platform/widgets/qfiledialogopenpanel.h"
#include "playback/playbackengine.h"
#include "ui/shell/appearancecontroller.h"
#include "ui/shell/mainwindow.h"

#include <QPromise>
#include <QSet>

#include <memory>

class QTimer;

namespace lyrio {

// The application: the one Player and ArtworkLibrary of the run, the
// playback engine and the import run serving the Player, the appearance,
// and the library window. Main thread.
class LyrioApp {
public:
    // First thing in the process, before the toolkit starts.
    static void beforeToolkit();

    LyrioApp();
    LyrioApp(const LyrioApp&) = delete;
    LyrioApp& operator=(const LyrioApp&) = delete;
    ~LyrioApp();

    [[nodiscard]] Player& player() { return m_player; }
    [[nodiscard]] MainWindow& window() { return *m_window; }
    [[nodiscard]] const Importer& importer() const { return m_importer; }
    // The loudness preferences and the library's loudness (analysis
    // progress, the current track's applied gain), for the window.
    [[nodiscard]] LoudnessSettings& loudnessSettings() { return m_loudnessSettings; }
    [[nodiscard]] LoudnessLibrary& loudness() { return m_loudness; }

    // Restores the saved library and shows the window, with the library in
    // its first frame when the track cache holds it.
    void start();
    // Adds files the desktop opened with Lyrio, each with its own import.
    void open(const QList<QUrl>& urls);
    // Serves the media-player interface and the files and window requests of
    // later launches through `desktop`, which must outlive the application.
    void connectDesktop(DesktopSession& desktop);
    // Brings the window forward.
    void raise();
    // The file of the artwork the window shows for a track; empty without one.
    [[nodiscard]] QUrl artworkFile(const Track& track) const;

private:
    void restoreOnce();
    void settleAfterImports();

    // The saved paths, told to the cache's load once the player has them.
    QPromise<QSet<QString>> m_savedPathTexts;
    // Next, so the saved library's cache is read while the rest is built.
    std::optional<TrackCacheLoad> m_cacheLoad;
    Player m_player;
    ArtworkLibrary m_artwork;
    LoudnessSettings m_loudnessSettings;
    LoudnessLibrary m_loudness;
    PlaybackEngine m_engine;
    CDTrackImporter m_discReader;
    Importer m_importer;
    MissingArtwork m_missingArtwork;
    PortalColorScheme m_colorScheme;
    AppearanceController m_appearance;
    PortalMotionPreference m_motion;
    DesktopFileReveal m_reveal;
    std::unique_ptr<MainWindow> m_window;
    // Over the window, so made after it.
    std::unique_ptr<QFileDialogOpenPanel> m_dialogPanel;
    std::unique_ptr<PortalOpenPanel> m_openPanel;
    DesktopSession* m_desktop = nullptr;
    // Runs once an import run's work has settled; owned by the window.
    QTimer* m_settled = nullptr;
    bool m_restored = false;
};

} // namespace lyrio
