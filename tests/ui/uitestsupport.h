#pragma once

#include "library/player.h"
#include "platform/memorysettingsstore.h"

#include <gtest/gtest.h>

#include <memory>

namespace lyrio::test {

inline Track makeTrack(const QString& path, const QString& title, const QString& artist = unknownArtist,
                       const QString& album = unknownAlbum)
{
    return Track(QUrl::fromLocalFile(path), title, artist, album, 60, nullptr);
}

// A Player on in-memory stores, collating in en_US, with a window settings
// store of its own.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::setStandard(&standard); }
    void TearDown() override
    {
        m_player.reset();
        SettingsStore::setStandard(nullptr);
    }

    Player& player()
    {
        if (!m_player) {
            m_player = std::make_unique<Player>(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults);
            m_player->setCollationLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        }
        return *m_player;
    }

    MemorySettingsStore standard;
    MemorySettingsStore defaults;
    MemorySettingsStore windowSettings;

private:
    std::unique_ptr<Player> m_player;
};

// Records what a Player's operations were asked to do.
struct RecordingImports : ImportRunner {
    void startRun() override { ++runs; }
    int runs = 0;
};

} // namespace lyrio::test

namespace lyrio::test {

// Records the playback operations a Player forwards.
struct RecordingPlayback : PlaybackControl {
    void select(const Track& track, const QList<Track>&) override { calls.append(QStringLiteral("select ") + track.title()); }
    void play(const Track& track, const QList<Track>& list) override
    {
        calls.append(QStringLiteral("play ") + track.title());
        lastList = list;
    }
    void activateTrack(const Track& track, const QList<Track>& list) override
    {
        calls.append(QStringLiteral("activate ") + track.title());
        lastList = list;
    }
    void toggle() override { calls.append(QStringLiteral("toggle")); }
    void toggleCurrentTrack() override { calls.append(QStringLiteral("toggleCurrent")); }
    void seek(double) override { calls.append(QStringLiteral("seek")); }
    void tick() override { ++ticks; }
    void previous() override { calls.append(QStringLiteral("previous")); }
    void next() override { calls.append(QStringLiteral("next")); }

    QStringList calls;
    QList<Track> lastList;
    int ticks = 0;
};

} // namespace lyrio::test
