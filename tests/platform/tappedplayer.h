#pragma once

#include "platform/decodingfileplayer.h"
#include "testenvironment.h"
#include "waitfor.h"

#include <QList>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace lyrio::test {

// A fixture played through the null output, keeping every sample that
// reached the output and every end notification.
class TappedPlayer {
public:
    explicit TappedPlayer(const QString& fixtureName, const AudioOutputFactory& output = {})
        : player(output ? openDecodingFilePlayer(url(fixtureName), output)
                        : openNullAudioFilePlayer(url(fixtureName), [this](std::span<const qint16> block) {
                              std::lock_guard lock(m_mutex);
                              m_samples.insert(m_samples.end(), block.begin(), block.end());
                          }))
    {
        player->setFinishedHandler([this](AudioFilePlayer* sender, bool success) {
            EXPECT_EQ(sender, player.get());
            ends.append(success);
        });
    }

    [[nodiscard]] static QUrl url(const QString& fixtureName) { return QUrl::fromLocalFile(fixture(fixtureName)); }

    [[nodiscard]] std::vector<qint16> samples() const
    {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }

    // Plays from the current position to the end; the end's success flag.
    [[nodiscard]] bool playToEnd()
    {
        const qsizetype before = ends.size();
        if (!player->play())
            return false;
        EXPECT_TRUE(waitFor([&] { return ends.size() > before; }));
        return ends.size() > before && ends.last();
    }

    QList<bool> ends;

private:
    mutable std::mutex m_mutex;
    std::vector<qint16> m_samples;

public:
    std::unique_ptr<AudioFilePlayer> player; // last: its threads use the members above
};

} // namespace lyrio::test
