#pragma once

#include "platform/audiofileplayer.h"
#include "platform/fileerror.h"

#include <QHash>
#include <QList>

#include <memory>

namespace lyrio::test {

// A platform player whose behaviour the test decides: it ends or fails only
// when told, and records what the engine asked of it.
class FakeFilePlayer final : public AudioFilePlayer {
public:
    FakeFilePlayer(QUrl file, double seconds, bool startsOutput, std::shared_ptr<bool> alive)
        : url(std::move(file))
        , playSucceeds(startsOutput)
        , m_duration(seconds)
        , m_alive(std::move(alive))
    {
    }
    ~FakeFilePlayer() override { *m_alive = false; }

    void setFinishedHandler(FinishedHandler handler) override { m_finished = std::move(handler); }
    bool play() override
    {
        playing = playSucceeds;
        return playSucceeds;
    }
    void pause() override { playing = false; }
    void stop() override
    {
        playing = false;
        stopped = true;
    }
    double currentTime() const override { return time; }
    void setCurrentTime(double seconds) override { time = seconds; }
    double duration() const override { return m_duration; }
    bool isPlaying() const override { return playing; }
    void setVolume(float gain) override { volume = gain; }
    void setTrackGain(float gain) override
    {
        // As the real player, which decodes from the first play or join on.
        if (!playing && !m_next)
            trackGain = gain;
    }
    bool chainNext(AudioFilePlayer& next) override
    {
        if (!joins || &next == this)
            return false;
        m_next = static_cast<FakeFilePlayer*>(&next);
        m_nextAlive = m_next->m_alive;
        return true;
    }

    // Plays to the end, as the platform would report it. A joined next
    // player goes on playing.
    void finish(bool success)
    {
        if (success && m_next && *m_nextAlive)
            m_next->playing = playing;
        playing = false;
        time = m_duration;
        m_finished(this, success);
    }

    [[nodiscard]] FakeFilePlayer* joinedNext() const { return m_next && *m_nextAlive ? m_next : nullptr; }

    const QUrl url;
    bool playSucceeds;
    bool playing = false;
    bool stopped = false;
    double time = 0;
    float volume = -1;
    float trackGain = 1;
    bool joins = true;

private:
    double m_duration;
    FinishedHandler m_finished;
    std::shared_ptr<bool> m_alive;
    FakeFilePlayer* m_next = nullptr;
    std::shared_ptr<bool> m_nextAlive;
};

// Creates fake players, failing for the files the test names.
class FakePlayerFactory {
public:
    // Every player created, in order; null once destroyed.
    [[nodiscard]] FakeFilePlayer* last() const { return isAlive(m_created.size() - 1); }
    [[nodiscard]] qsizetype count() const { return m_created.size(); }
    [[nodiscard]] FakeFilePlayer* isAlive(qsizetype index) const
    {
        return index >= 0 && *m_created.at(index).second ? m_created.at(index).first : nullptr;
    }

    // Opening this file throws an error with this description.
    QHash<QUrl, QString> openFailures;
    // Players of this file report that output could not start.
    QList<QUrl> silentFiles;
    double duration = 100;
    // Whether players join a next one for gapless playback.
    bool joins = true;
    // Files asked for, whether they opened or not.
    int opens = 0;

    AudioFilePlayerFactory factory()
    {
        return [this](const QUrl& url) -> std::unique_ptr<AudioFilePlayer> {
            ++opens;
            if (openFailures.contains(url))
                throw FileError(FileError::other, openFailures.value(url));
            auto alive = std::make_shared<bool>(true);
            auto player = std::make_unique<FakeFilePlayer>(url, duration, !silentFiles.contains(url), alive);
            player->joins = joins;
            m_created.append({player.get(), alive});
            return player;
        };
    }

private:
    QList<std::pair<FakeFilePlayer*, std::shared_ptr<bool>>> m_created;
};

} // namespace lyrio::test
