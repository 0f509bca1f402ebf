#include "platform/audiooutput.h"
#include "platform/pcmchain.h"

#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace lyrio {

namespace {

using namespace std::chrono_literals;

constexpr int feedIntervalMs = 10;

// Pushes the chain of streams into a QAudioSink from a main-thread timer. The
// sink's own buffer is kept short so that the position and the end of
// playback follow what is heard.
class SinkOutput final : public AudioOutput {
public:
    SinkOutput(PcmStream& stream, EndHandler onEnd, std::chrono::milliseconds buffer)
        : m_chain(stream, std::move(onEnd))
        , m_bytesPerFrame(qsizetype(sizeof(qint16)) * stream.format().channels)
        , m_buffer(buffer)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(feedIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { feed(); });
    }

    ~SinkOutput() override
    {
        if (m_sink)
            m_sink->stop();
    }

    bool start() override
    {
        if (!m_device && !open())
            return false;
        if (m_sink->state() == QAudio::SuspendedState)
            m_sink->resume();
        m_ended = false;
        m_timer.start();
        feed();
        return true;
    }

    void suspend() override
    {
        m_timer.stop();
        if (m_sink && m_sink->state() != QAudio::StoppedState)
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
        // Without a server the sink stays stopped with an error and emits
        // nothing, so check right away.
        QIODevice* io = m_sink->start();
        if (!io || m_sink->error() != QAudio::NoError) {
            m_sink.reset();
            return false;
        }
        m_device = io;
        m_block.resize(size_t(m_sink->bufferSize() / qsizetype(sizeof(qint16))));
        return true;
    }

    qint64 deviceQueuedFrames() const
    {
        if (!m_device || m_ended)
            return 0;
        return std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree()) / m_bytesPerFrame;
    }

    void feed()
    {
        if (m_ended)
            return;
        if (m_sink->error() == QAudio::FatalError || m_sink->error() == QAudio::IOError) {
            // The server went away or refused the samples: the file cannot
            // play on.
            stop();
            m_chain.reportFailure();
            return;
        }
        qsizetype frames = std::min<qsizetype>(m_sink->bytesFree(), m_sink->bufferSize()) / m_bytesPerFrame;
        const qsizetype channels = m_chain.format().channels;
        while (frames > 0) {
            const qsizetype count = std::min<qsizetype>(frames, qsizetype(m_block.size()) / channels);
            const qsizetype read = m_chain.read(std::span<qint16>(m_block.data(), size_t(count * channels)));
            if (read == 0)
                break;
            m_device->write(reinterpret_cast<const char*>(m_block.data()), read * m_bytesPerFrame);
            frames -= read;
        }
        if (m_chain.reportEnds(deviceQueuedFrames()))
            stop();
    }

    void stop()
    {
        m_ended = true;
        m_timer.stop();
    }

    PcmChain m_chain;
    const qsizetype m_bytesPerFrame;
    const std::chrono::milliseconds m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_device = nullptr; // owned by m_sink
    QTimer m_timer;
    std::vector<qint16> m_block;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<AudioOutput> makeSinkOutput(PcmStream& stream, AudioOutput::EndHandler onEnd,
                                            std::chrono::milliseconds buffer)
{
    return std::make_unique<SinkOutput>(stream, std::move(onEnd), buffer);
}

} // namespace lyrio
