#include "platform/audiooutput.h"
#include "platform/pcmchain.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace lyrio {

namespace {

// The device a sink pulls from: whatever `pull` hands out.
class PulledDevice final : public QIODevice {
public:
    explicit PulledDevice(std::function<qint64(char* data, qint64 maxSize)> pull)
        : m_pull(std::move(pull))
    {
    }

    [[nodiscard]] bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override { return m_pull(data, maxSize); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::function<qint64(char* data, qint64 maxSize)> m_pull;
};

// Plays the chain of streams through a QAudioSink that pulls from it. The
// sink pulls on its own clock, on the main thread, a period at a time; it
// runs that clock whether or not it pulls, so pulling adds no wake-ups of
// its own. Each pull also reports the ends that are due. The sink's own
// buffer is kept short so that the position and the end of playback follow
// what is heard.
class SinkOutput final : public AudioOutput {
public:
    SinkOutput(PcmStream& stream, EndHandler onEnd, std::chrono::milliseconds buffer)
        : m_chain(stream, std::move(onEnd))
        , m_bytesPerFrame(qsizetype(sizeof(qint16)) * stream.format().channels)
        , m_buffer(buffer)
        , m_device([this](char* data, qint64 maxSize) { return pull(data, maxSize); })
    {
    }

    ~SinkOutput() override
    {
        if (m_sink)
            m_sink->stop();
    }

    bool start() override
    {
        if (!m_sink && !open())
            return false;
        if (m_sink->state() == QAudio::SuspendedState)
            m_sink->resume();
        m_ended = false;
        m_suspendedQueue.reset();
        // After the end, or an empty read, the sink waits for word.
        Q_EMIT m_device.readyRead();
        return true;
    }

    void suspend() override
    {
        if (!m_sink || m_sink->state() == QAudio::StoppedState || m_suspendedQueue)
            return;
        // A suspended sink tells nothing of what it holds; it holds what it
        // held when it stopped.
        m_suspendedQueue = deviceQueuedFrames();
        m_sink->suspend();
    }

    qint64 queuedFrames(const PcmStream& stream) const override
    {
        return m_chain.queuedFrames(stream, deviceQueuedFrames());
    }

    bool append(PcmStream& next, EndHandler onEnd) override { return m_chain.append(next, std::move(onEnd)); }
    void remove(const PcmStream& stream) override { m_chain.remove(stream); }

private:
    bool open()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(m_chain.format().sampleRate);
        format.setChannelCount(m_chain.format().channels);
        format.setSampleFormat(QAudioFormat::Int16);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setBufferSize(int(format.bytesForDuration(qint64(m_buffer.count()) * 1000)));
        m_device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Without a server the sink stays stopped with an error and emits
        // nothing, so check right away.
        m_sink->start(&m_device);
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            m_sink.reset();
            m_device.close();
            return false;
        }
        // The server going away stops the sink, and with it the pulls.
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, &m_device, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && !m_ended
                && (m_sink->error() == QAudio::FatalError || m_sink->error() == QAudio::IOError)) {
                m_ended = true;
                m_chain.reportFailure();
            }
        });
        return true;
    }

    qint64 deviceQueuedFrames() const
    {
        if (!m_sink || m_ended)
            return 0;
        if (m_suspendedQueue)
            return *m_suspendedQueue;
        return std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree()) / m_bytesPerFrame;
    }

    qint64 pull(char* data, qint64 maxSize)
    {
        if (m_ended)
            return 0;
        const qsizetype channels = m_chain.format().channels;
        const qsizetype frames = qsizetype(maxSize) / m_bytesPerFrame;
        m_block.resize(size_t(frames * channels));
        const qsizetype read = m_chain.read(std::span<qint16>(m_block));
        std::memcpy(data, m_block.data(), size_t(read * m_bytesPerFrame));
        // What was just read is not yet in the sink's buffer.
        if (m_chain.reportEnds(deviceQueuedFrames() + read))
            m_ended = true;
        else if (read == 0)
            pullAgain();
        return read * m_bytesPerFrame;
    }

    // An empty read stops the sink's clock until the device says it has
    // more. Nothing to read means the decoder is behind, or the last frames
    // are being played and their end is yet to be reported: either way the
    // sink is to pull again on its next period.
    void pullAgain()
    {
        QMetaObject::invokeMethod(
            &m_device, [this] { Q_EMIT m_device.readyRead(); }, Qt::QueuedConnection);
    }

    PcmChain m_chain;
    const qsizetype m_bytesPerFrame;
    const std::chrono::milliseconds m_buffer;
    PulledDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
    std::vector<qint16> m_block;
    // The frames the sink held when suspended, while it is.
    std::optional<qint64> m_suspendedQueue;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<AudioOutput> makeSinkOutput(PcmStream& stream, AudioOutput::EndHandler onEnd,
                                            std::chrono::milliseconds buffer)
{
    return std::make_unique<SinkOutput>(stream, std::move(onEnd), buffer);
}

} // namespace lyrio
