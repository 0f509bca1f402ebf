#pragma once

#include "../media/mediatestsupport.h"
#include "waitfor.h"

#include "import/importer.h"
#include "library/player.h"
#include "media/mediastore.h"
#include "platform/memorysettingsstore.h"

#include <QDirIterator>

#include <memory>

namespace lyrio::test {

// A scratch folder with a Player (managed folder "Lyrio" inside it, on
// in-memory stores) and its Importer.
class ImportFixture : public ScratchFolder {
protected:
    void SetUp() override { SettingsStore::setStandard(&standard); }
    void TearDown() override
    {
        EXPECT_TRUE(waitFor([this] { return !m_player || !m_player->importing(); }, 30000));
        m_importer.reset();
        m_player.reset();
        SettingsStore::setStandard(nullptr);
    }

    Player& player()
    {
        if (!m_player) {
            m_player = std::make_unique<Player>(url(QStringLiteral("Lyrio")), defaults);
            m_importer = std::make_unique<Importer>(*m_player);
        }
        return *m_player;
    }

    // Queues a job and waits until the run has ended.
    void import(const QList<QUrl>& urls, bool restoring = false, bool recovering = false)
    {
        player().add(urls, restoring, recovering);
        finish();
    }
    void restore()
    {
        player().restore();
        finish();
    }
    void finish() { ASSERT_TRUE(waitFor([this] { return !player().importing(); }, 60000)); }

    [[nodiscard]] QStringList libraryPaths()
    {
        QStringList paths;
        for (const Track& track : player().library())
            paths.append(track.path());
        return paths;
    }
    // The saved "libraryPaths" value.
    [[nodiscard]] QStringList savedList() const
    {
        return defaults.textList(Player::libraryKey()).value_or(QStringList{});
    }
    // Every file below the managed folder, hidden ones included, relative.
    [[nodiscard]] QStringList managedFiles() const
    {
        QStringList files;
        QDirIterator it(path(QStringLiteral("Lyrio")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(path(QStringLiteral("Lyrio/")).size()));
        files.sort();
        return files;
    }

    MemorySettingsStore defaults;
    MemorySettingsStore standard;

private:
    std::unique_ptr<Player> m_player;
    std::unique_ptr<Importer> m_importer;
};

} // namespace lyrio::test
