#pragma once

#include "../library/librarytestsupport.h"
#include "fakefileplayer.h"
#include "model/playbackerror.h"
#include "platform/backgroundpools.h"
#include "playback/playbackengine.h"
#include "waitfor.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace lyrio::test {

// An Ogg Vorbis decoder whose timing the test decides: it can be held until
// released, fail, or ignore cancellation (as a decode that finished just
// before its cancellation would). Files it makes are real temporary files.
class FakeVorbisDecoder {
public:
    struct Cancelled : std::exception {};

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_wake.notify_all();
    }
    [[nodiscard]] int calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    [[nodiscard]] QStringList produced() const
    {
        std::lock_guard lock(m_mutex);
        return m_produced;
    }

    std::atomic<bool> fails = false;
    std::atomic<bool> ignoresCancellation = false;

    // Pool thread.
    QUrl operator()(const QUrl&, const CancellationToken& cancellation)
    {
        std::unique_lock lock(m_mutex);
        ++m_calls;
        // Polls the token as a real decoder checks it between blocks.
        while (m_held && !(cancellation.isCancelled() && !ignoresCancellation))
            m_wake.wait_for(lock, std::chrono::milliseconds(1));
        if (cancellation.isCancelled() && !ignoresCancellation)
            throw Cancelled();
        if (fails)
            throw PlaybackError(PlaybackError::invalidAudio);
        const QString path = QDir::tempPath() + QStringLiteral("/Lyrio-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".caf");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the decoded file");
        m_produced.append(path);
        return QUrl::fromLocalFile(path);
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_held = false;
    int m_calls = 0;
    QStringList m_produced;
};

// A Player with the engine installed on fake players and a fake decoder.
class EngineFixture : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        engine = std::make_unique<PlaybackEngine>(player(), players.factory(),
                                                  [this](const QUrl& url, const CancellationToken& cancellation) {
                                                      return decoder(url, cancellation);
                                                  });
    }
    void TearDown() override
    {
        // No decode may outlive the decoder it calls.
        decoder.release();
        userInitiatedPool().waitForDone();
        engine.reset();
        PlayerFixture::TearDown();
    }

    // Lets the start in flight finish.
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return !player().loading(); }));
        QCoreApplication::processEvents();
    }

    // Plays `track` in `list` and lets it start.
    void playAndSettle(const Track& track, const QList<Track>& list)
    {
        player().play(track, list);
        settle();
    }

    FakeFilePlayer& audio() { return static_cast<FakeFilePlayer&>(*player().audio); }

    static Track track(const QString& name) { return makeTrack(QStringLiteral("/music/") + name, name); }
    static QList<Track> list(const QStringList& names)
    {
        QList<Track> result;
        for (const QString& name : names)
            result.append(track(name));
        return result;
    }

    QString currentTitle() { return player().current() ? player().current()->title() : QString(); }
    QString selectedTitle() { return player().selected() ? player().selected()->title() : QString(); }
    static QStringList titlesOf(const QList<Track>& tracks)
    {
        QStringList result;
        for (const Track& t : tracks)
            result.append(t.title());
        return result;
    }

    FakePlayerFactory players;
    FakeVorbisDecoder decoder;
    std::unique_ptr<PlaybackEngine> engine;
};

} // namespace lyrio::test
