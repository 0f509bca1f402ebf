#pragma once

#include "import/importer.h"
#include "library/player.h"
#include "platform/memorysettingsstore.h"

#include <QEventLoop>

namespace lyrio::bench {

// A Player with its Importer on in-memory stores, as the application has.
struct BenchSession {
    explicit BenchSession(const QString& root)
        : player(QUrl::fromLocalFile(root), defaults)
        , importer(player)
    {
    }

    // Runs the event loop until the import run has ended.
    void waitForImports() { waitForImports(player); }
    static void waitForImports(Player& player)
    {
        QEventLoop loop;
        QObject::connect(&player, &Player::importingChanged, &loop, [&] {
            if (!player.importing())
                loop.quit();
        });
        if (player.importing())
            loop.exec();
    }

    // Serves `standard` as the standard store while the session lives.
    struct StandardStore {
        explicit StandardStore(SettingsStore& store) { SettingsStore::setStandard(&store); }
        StandardStore(const StandardStore&) = delete;
        StandardStore& operator=(const StandardStore&) = delete;
        ~StandardStore() { SettingsStore::setStandard(nullptr); }
    };

    MemorySettingsStore standard;
    MemorySettingsStore defaults;
    StandardStore standardScope{standard};
    Player player;
    Importer importer;
};

} // namespace lyrio::bench
