#include "platform/audiooutput.h"
#include "platform/pcmchain.h"
#include "platform/samplegain.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace lyrio {

namespace {

using namespace std::chrono_literals;

constexpr qsizetype blockFrames = 4096;

class NullOutput final : public AudioOutput {
public:
    NullOutput(PcmStream& stream, EndHandler onEnd, SampleTap tap)
        : m_chain(stream, std::move(onEnd))
        , m_tap(std::move(tap))
        , m_thread([this] { run(); })
    {
    }

    ~NullOutput() override
    {
        {
            const CallerLock lock(*this);
            m_quit = true;
        }
        m_thread.join();
    }

    bool start() override
    {
        const CallerLock lock(*this);
        m_running = true;
        return true;
    }

    // The consumer holds the lock while it reads a block, so once this
    // returns no further sample is consumed.
    void suspend() override
    {
        const CallerLock lock(*this);
        m_running = false;
    }

    qint64 queuedFrames(const PcmStream&) const override { return 0; }

    bool append(PcmStream& next, EndHandler onEnd) override
    {
        const CallerLock lock(*this);
        return m_chain.append(next, std::move(onEnd));
    }

    void remove(const PcmStream& stream) override
    {
        const CallerLock lock(*this);
        static_cast<void>(m_chain.remove(stream));
    }

    // Nothing is held back: a reset between two blocks is all it takes.
    quint64 reset(PcmStream& stream, double seconds) override
    {
        const CallerLock lock(*this);
        return stream.reset(seconds);
    }

    void setVolume(float volume) override { m_volume.store(volume, std::memory_order_relaxed); }

private:
    // The lock for the output's callers. They go first: the consumer,
    // which would otherwise take the lock again block after block while
    // it runs, lets it go and waits until they are done.
    class CallerLock {
    public:
        explicit CallerLock(NullOutput& output)
            : m_output(output)
        {
            ++m_output.m_callers;
            m_output.m_mutex.lock();
            --m_output.m_callers;
        }
        ~CallerLock()
        {
            m_output.m_mutex.unlock();
            m_output.m_wake.notify_all();
        }
        CallerLock(const CallerLock&) = delete;
        CallerLock& operator=(const CallerLock&) = delete;

    private:
        NullOutput& m_output;
    };

    void run()
    {
        std::vector<qint16> block(size_t(blockFrames * m_chain.format().channels));
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || (m_running && m_callers == 0); });
            if (m_quit)
                return;
            // A short wait keeps suspend() and teardown prompt while the
            // decoder is behind.
            const qsizetype frames = m_chain.read(block, 5ms);
            const std::span<qint16> samples(block.data(), size_t(frames * m_chain.format().channels));
            applyVolume(samples, m_volume.load(std::memory_order_relaxed));
            if (frames > 0 && m_tap)
                m_tap(samples);
            // Nothing is queued: a stream's end is heard as soon as it is read.
            if (m_chain.reportEnds(0))
                m_running = false;
        }
    }

    PcmChain m_chain;
    const SampleTap m_tap;
    std::atomic<float> m_volume { 1.0F };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<int> m_callers { 0 };
    bool m_running = false;
    bool m_quit = false;
    std::thread m_thread; // last: starts once everything above exists
};

} // namespace

std::unique_ptr<AudioOutput> makeNullOutput(PcmStream& stream, AudioOutput::EndHandler onEnd, SampleTap tap)
{
    return std::make_unique<NullOutput>(stream, std::move(onEnd), std::move(tap));
}

} // namespace lyrio
