/*
 * Shared helpers for the library tests: makeTrack builds a track with no album facts, and
 * PlayerFixture gives each test a Player over in-memory settings stores. SetUp installs the
 * standard store before any Player can be built, and TearDown destroys the Player before clearing
 * that store. The Player itself is built lazily on the first call to player().
 */
#pragma once

#include "library/player.h"
#include "platform/memorysettingsstore.h"

#include <gtest/gtest.h>

#include <memory>

namespace lyrio::test {

// Artist and album default to unknownArtist and unknownAlbum, so a test names only the fields it
// checks.
inline Track makeTrack(const QString& path, const QString& title, const QString& artist = unknownArtist,
                       const QString& album = unknownAlbum)
{
    return Track(QUrl::fromLocalFile(path), title, artist, album, 60, nullptr);
}

// A Player on in-memory stores (library and standard), collating in en_US.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::setStandard(&standard); }
    void TearDown() override
    {
        m_player.reset();
        SettingsStore::setStandard(nullptr);
    }

    // The collation locale is fixed to US English, so name ordering does not depend on the machine
    // running the tests.
    Player& player()
    {
        if (!m_player) {
            m_player = std::make_unique<Player>(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults);
            m_player->setCollationLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        }
        return *m_player;
    }

    // Uses the Player's display names, so titles renamed by the user show in place of the tag
    // titles.
    QStringList titles()
    {
        QStringList result;
        for (const Track& track : player().tracks())
            result.append(player().name(NameField::title, track));
        return result;
    }

    MemorySettingsStore defaults;
    MemorySettingsStore standard;

private:
    std::unique_ptr<Player> m_player;
};

} // namespace lyrio::test
