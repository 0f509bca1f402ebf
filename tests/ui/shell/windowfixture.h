/*
 * Provides a fixture that builds the main window lazily on first use, with recording doubles for
 * imports, playback and file reveal, a fixed color scheme, and two preference sections titled
 * Loudness and Library. Tests reach the library view and its state through the window, and
 * TearDown drops the window before the appearance, download and artwork objects it was built from.
 */
#pragma once

#include "uitestsupport.h"

#include "online/artworklibrary.h"
#include "online/missingartwork.h"
#include "platform/colorscheme.h"
#include "platform/filereveal.h"
#include "testenvironment.h"
#include "ui/controls/iconbutton.h"
#include "ui/shell/appearancecontroller.h"
#include "ui/shell/libraryview.h"
#include "ui/shell/mainwindow.h"
#include "ui/state/librarystate.h"

#include <QTest>

#include <memory>

namespace lyrio::test {

// Reports whatever dark preference the test sets; set stores it and emits changed so listeners
// follow.
struct FixedColorScheme : ColorSchemeSource {
    std::optional<bool> prefersDark() const override { return dark; }
    void set(bool value)
    {
        dark = value;
        Q_EMIT changed();
    }
    bool dark = false;
};

// Returns the first visible icon button under root whose label matches exactly, or null when none
// does.
inline IconButton* buttonLabelled(QWidget& root, const QString& label)
{
    for (auto* button : root.findChildren<IconButton*>()) {
        if (button->label() == label && button->isVisible())
            return button;
    }
    return nullptr;
}

struct RecordingReveal : FileReveal {
    void reveal(const QUrl& file) override { revealed.append(file); }
    QList<QUrl> revealed;
};

class WindowTest : public UiFixture {
protected:
    MainWindow& window()
    {
        // Built once on the first call and reused after, so settings written before that call are
        // in place when the window starts.
        if (!m_window) {
            player().setImportRunner(&imports);
            player().setPlaybackControl(&playback);
            m_artwork = std::make_unique<ArtworkLibrary>(home() + QStringLiteral("/artwork"));
            m_download = std::make_unique<MissingArtwork>(player(), *m_artwork);
            m_appearance = std::make_unique<AppearanceController>(scheme, windowSettings);
            WindowServices services;
            // Choosing files only counts the calls.
            services.chooseFiles = [this] { ++chooseFilesCalls; };
            services.preferenceSections = [] {
                return QList<PreferencesSection*>{new PreferencesSection(QStringLiteral("Loudness")),
                                                  new PreferencesSection(QStringLiteral("Library"))};
            };
            m_window = std::make_unique<MainWindow>(player(), *m_artwork, *m_download, *m_appearance, reveal,
                                                    windowSettings, services);
            m_window->show();
            // A failed wait is recorded, but the window is still returned.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        return *m_window;
    }
    LibraryView& view() { return *window().libraryView(); }
    LibraryState& state() { return view().state(); }

    void TearDown() override
    {
        // The window goes first, before the objects it was built from.
        m_window.reset();
        m_appearance.reset();
        m_download.reset();
        m_artwork.reset();
        UiFixture::TearDown();
    }

    void addLibrary()
    {
        player().setLibrary({makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("Alpha"), QStringLiteral("Ann"),
                                       QStringLiteral("First")),
                             makeTrack(QStringLiteral("/m/b.mp3"), QStringLiteral("Beta"), QStringLiteral("Ann"),
                                       QStringLiteral("First")),
                             makeTrack(QStringLiteral("/m/c.mp3"), QStringLiteral("Gamma"), QStringLiteral("Bob"),
                                       QStringLiteral("Second"))});
    }

    FixedColorScheme scheme;
    RecordingReveal reveal;
    RecordingImports imports;
    RecordingPlayback playback;
    int chooseFilesCalls = 0;

    // Drops the window early; the next window() call builds a new one.
    void closeWindow() { m_window.reset(); }

private:
    std::unique_ptr<ArtworkLibrary> m_artwork;
    std::unique_ptr<MissingArtwork> m_download;
    std::unique_ptr<AppearanceController> m_appearance;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace lyrio::test
