#include "platform/audiooutput.h"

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
        : m_stream(stream)
        , m_onEnd(std::move(onEnd))
        , m_tap(std::move(tap))
        , m_thread([this] { run(); })
    {
    }

    ~NullOutput() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    bool start() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_running = true;
        }
        m_wake.notify_all();
        return true;
    }

    // The consumer holds the lock while it reads a block, so once this
    // returns no further sample is consumed.
    void suspend() override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }

    qint64 queuedFrames() const override { return 0; }

private:
    void run()
    {
        std::vector<qint16> block(size_t(blockFrames * m_stream.format().channels));
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_running; });
            if (m_quit)
                return;
            // A short wait keeps suspend() and teardown prompt while the
            // decoder is behind.
            const qsizetype frames = m_stream.read(block, 5ms);
            if (frames > 0) {
                if (m_tap)
                    m_tap(std::span<const qint16>(block.data(), size_t(frames * m_stream.format().channels)));
            } else if (const auto end = m_stream.end()) {
                m_running = false;
                m_onEnd(*end);
            }
        }
    }

    PcmStream& m_stream;
    const EndHandler m_onEnd;
    const SampleTap m_tap;
    std::mutex m_mutex;
    std::condition_variable m_wake;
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
