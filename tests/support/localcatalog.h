#pragma once

#include "fakeclock.h"
#include "online/catalog.h"
#include "online/catalogaddresses.h"
#include "platform/memorysettingsstore.h"
#include "testhttpserver.h"

#include <chrono>

namespace lyrio::test {

// A catalogue on a fake clock (rate-limit waits pass at once) whose base
// addresses point at a local HTTP server.
struct LocalCatalog {
    LocalCatalog()
    {
        settings.setText(CatalogSettings::musicBrainzKey(), server.baseAddress());
        settings.setText(CatalogSettings::coverArtArchiveKey(), server.baseAddress());
        settings.setText(CatalogSettings::contactKey(), QStringLiteral("tester@example.org"));
    }

    Catalog::Options options(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
    {
        Catalog::Options result;
        result.clock = &clock;
        result.settings = &settings;
        result.transferTimeout = timeout;
        return result;
    }

    TestHttpServer server;
    MemorySettingsStore settings;
    FakeClock clock;
    Catalog catalog{options()};
};

} // namespace lyrio::test
