#pragma once

#include "../library/librarytestsupport.h"

#include "library/player.h"
#include "platform/memorysettingsstore.h"

#include <gtest/gtest.h>

namespace lyrio::test {

// The Player fixture with a window settings store of its own.
class UiFixture : public PlayerFixture {
protected:
    MemorySettingsStore windowSettings;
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
