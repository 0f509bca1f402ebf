#include "platform/decodingfileplayer.h"

#include "platform/ffmpegdecoder.h"
#include "platform/fileerror.h"

#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lyrio {

namespace {

// About 0.2 s at 44.1 kHz: enough to ride out scheduling hiccups of the
// decoder thread, small enough that a seek or stop discards little work.
constexpr qsizetype bufferFrames = 8192;

class DecodingFilePlayer final : public AudioFilePlayer {
public:
    DecodingFilePlayer(std::unique_ptr<FfmpegDecoder> decoder, const AudioOutputFactory& makeOutput)
        : m_decoder(std::move(decoder))
        , m_stream(m_decoder->format(), bufferFrames)
        , m_output(makeOutput(m_stream, [this](PcmStream::End end) { outputEnded(end); }))
        , m_worker([this] { decodeLoop(); })
    {
    }

    ~DecodingFilePlayer() override
    {
        m_output.reset();
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_stream.close();
        m_worker.join();
    }

    void setFinishedHandler(FinishedHandler handler) override { m_finished = std::move(handler); }

    bool play() override
    {
        if (m_playing)
            return true;
        m_playing = m_output->start();
        return m_playing;
    }

    void pause() override
    {
        m_output->suspend();
        m_playing = false;
    }

    void stop() override { pause(); }

    double currentTime() const override { return m_stream.position(m_output->queuedFrames()); }

    void setCurrentTime(double seconds) override
    {
        seconds = std::max(seconds, 0.0);
        {
            std::lock_guard lock(m_mutex);
            m_seek = Seek{seconds, m_stream.reset(seconds)};
        }
        m_wake.notify_all();
        // An output that already saw the end of the old position pulls again.
        if (m_playing)
            static_cast<void>(m_output->start());
    }

    double duration() const override { return m_decoder->duration(); }
    bool isPlaying() const override { return m_playing; }
    void setVolume(float volume) override { m_stream.setGain(std::clamp(volume, 0.0F, 1.0F)); }

private:
    struct Seek {
        double seconds;
        quint64 generation;
    };

    // Any thread. The context object dies with the player, taking
    // notifications still queued for it along.
    void outputEnded(PcmStream::End end)
    {
        QMetaObject::invokeMethod(
            &m_context, [this, end] { deliverEnd(end); }, Qt::QueuedConnection);
    }

    // Main thread. An end that a seek, pause or stop overtook is dropped.
    void deliverEnd(PcmStream::End end)
    {
        if (!m_playing || end.generation != m_stream.generation())
            return;
        m_output->suspend();
        m_playing = false;
        if (m_finished)
            m_finished(this, end.success);
    }

    void decodeLoop()
    {
        quint64 generation = 0;
        bool ended = false;
        std::vector<qint16> samples;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (ended)
                    m_wake.wait(lock, [this] { return m_quit || m_seek; });
                if (m_quit)
                    return;
                if (m_seek) {
                    const Seek seek = *std::exchange(m_seek, std::nullopt);
                    lock.unlock();
                    generation = seek.generation;
                    ended = !m_decoder->seek(seek.seconds);
                    if (ended)
                        m_stream.finish(false, generation);
                    continue;
                }
            }
            switch (m_decoder->decode(samples)) {
            case FfmpegDecoder::Step::samples:
                // False when a seek or teardown overtook these samples; the
                // loop then picks up the new request.
                static_cast<void>(m_stream.write(samples, generation));
                break;
            case FfmpegDecoder::Step::end:
                m_stream.finish(true, generation);
                ended = true;
                break;
            case FfmpegDecoder::Step::failed:
                m_stream.finish(false, generation);
                ended = true;
                break;
            }
        }
    }

    QObject m_context;
    std::unique_ptr<FfmpegDecoder> m_decoder;
    PcmStream m_stream;
    std::unique_ptr<AudioOutput> m_output;
    FinishedHandler m_finished;
    bool m_playing = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Seek> m_seek;
    bool m_quit = false;
    std::thread m_worker; // last: starts once everything above exists
};

} // namespace

std::unique_ptr<AudioFilePlayer> openDecodingFilePlayer(const QUrl& url, const AudioOutputFactory& makeOutput)
{
    if (!url.isLocalFile())
        throw FileError(FileError::other, QStringLiteral("The file “%1” couldn’t be opened.").arg(url.fileName()));
    return std::make_unique<DecodingFilePlayer>(std::make_unique<FfmpegDecoder>(url.toLocalFile()), makeOutput);
}

std::unique_ptr<AudioFilePlayer> openAudioFilePlayer(const QUrl& url)
{
    return openDecodingFilePlayer(url, makeSinkOutput);
}

std::unique_ptr<AudioFilePlayer> openNullAudioFilePlayer(const QUrl& url, SampleTap tap)
{
    return openDecodingFilePlayer(url, [tap = std::move(tap)](PcmStream& stream, AudioOutput::EndHandler onEnd) {
        return makeNullOutput(stream, std::move(onEnd), tap);
    });
}

} // namespace lyrio
