#include "lyrioapp.h"

#include "import/choosefiles.h"
#include "media/mediastore.h"
#include "platform/decodingfileplayer.h"
#include "ui/discimportsheet.h"
#include "ui/firstpaint.h"
#include "ui/openedfiles.h"

namespace lyrio {

LyrioApp::LyrioApp()
    : m_player(MediaStore::root())
    , m_engine(m_player, [](const QUrl& url) { return openAudioFilePlayer(url); })
    , m_importer(m_player, &m_discReader)
    , m_missingArtwork(m_player, m_artwork)
    , m_appearance(m_colorScheme, SettingsStore::standard())
{
    WindowServices services;
    services.chooseFiles = [this] { chooseFiles(m_player, m_openPanel); };
    services.importAudioCD = [this](QWidget* window) {
        auto* sheet = new DiscImportSheet(m_player, m_artwork, m_discPanel, SettingsStore::standard(), window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    MotionPreference::setStandard(&m_motion);
    m_window = std::make_unique<MainWindow>(m_player, m_artwork, m_missingArtwork, m_appearance, m_reveal,
                                            SettingsStore::standard(), services);
    m_openPanel = QFileDialogOpenPanel(m_window.get());
    m_discPanel = QFileDialogOpenPanel(m_window.get());
    m_artwork.setOpenPanel(&m_openPanel);
}

LyrioApp::~LyrioApp()
{
    // The window's views observe the models; they go first.
    m_window.reset();
    MotionPreference::setStandard(nullptr);
}

void LyrioApp::start()
{
    // Once the window is on screen, so its first frame never waits for the
    // saved library.
    afterFirstPaint(m_window.get(), [this] { restoreOnce(); });
    m_window->show();
}

void LyrioApp::open(const QList<QUrl>& urls)
{
    addOpenedFiles(m_player, urls);
}

void LyrioApp::restoreOnce()
{
    if (m_restored)
        return;
    m_restored = true;
    m_player.restore();
}

} // namespace lyrio
