#include "platform/decodingfileplayer.h"

#include "platform/ffmpegdecoder.h"
#include "platform/fileerror.h"
#include "platform/samplegain.h"

#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lyrio {

namespace {

// About 0.75 s at 44.1 kHz: more than the sound server asks for at once,
// so that each request is met from the buffer and the decoder thread wakes
// to refill half of it only every few requests; a seek or stop discards a
// few milliseconds of decoding.
constexpr qsizetype bufferFrames = 32768;

class DecodingFilePlayer final : public AudioFilePlayer {
public:
    DecodingFilePlayer(std::unique_ptr<FfmpegDecoder> decoder, const AudioOutputFactory& makeOutput)
        : m_decoder(std::move(decoder))
        , m_stream(m_decoder->format(), bufferFrames)
        , m_line(std::make_shared<Line>(makeOutput(m_stream, endHandler())))
        , m_worker([this] { decodeLoop(); })
    {
    }

    ~DecodingFilePlayer() override
    {
        // A player chained before or after this one keeps the output.
        m_line->output->remove(m_stream);
        m_line.reset();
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
        startDecoding();
        if (m_line->playing)
            return true;
        m_line->playing = m_line->output->start();
        return m_line->playing;
    }

    void pause() override
    {
        m_line->output->suspend();
        m_line->playing = false;
    }

    void stop() override { pause(); }

    double currentTime() const override { return m_stream.position(m_line->output->queuedFrames(m_stream)); }

    void setCurrentTime(double seconds) override
    {
        seconds = std::max(seconds, 0.0);
        // Not under the decoder's lock: the output may hold its own while it
        // waits for the decoder, which takes that lock between packets.
        // Samples of the old position written meanwhile are refused.
        const quint64 generation = m_line->output->reset(m_stream, seconds);
        {
            std::lock_guard lock(m_mutex);
            m_decoding = true;
            m_seek = Seek { seconds, generation };
        }
        m_wake.notify_all();
        // An output that already saw the end of the old position pulls again.
        if (m_line->playing)
            static_cast<void>(m_line->output->start());
    }

    double duration() const override { return m_decoder->duration(); }
    bool isPlaying() const override { return m_line->playing; }
    void setVolume(float volume) override { m_line->output->setVolume(std::clamp(volume, 0.0F, 1.0F)); }

    void setTrackGain(float gain) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_decoding)
                return;
            m_trackGain = gain;
        }
        startDecoding();
    }

    bool chainNext(AudioFilePlayer& next) override
    {
        auto* other = dynamic_cast<DecodingFilePlayer*>(&next);
        if (!other || other == this || other->m_line->playing || other->m_line.use_count() > 1)
            return false;
        if (!m_line->output->append(other->m_stream, other->endHandler()))
            return false;
        // Its own output was never started; the shared one replaces it.
        other->m_line = m_line;
        other->startDecoding();
        return true;
    }

private:
    struct Seek {
        double seconds;
        quint64 generation;
    };

    // The output and whether it runs, shared by the players chained on it.
    struct Line {
        std::unique_ptr<AudioOutput> output;
        bool playing = false;
    };

    // The decoder thread waits for the track gain (or the first sign that
    // none comes) before it decodes anything.
    void startDecoding()
    {
        {
            std::lock_guard lock(m_mutex);
            m_decoding = true;
        }
        m_wake.notify_all();
    }

    AudioOutput::EndHandler endHandler()
    {
        return [this](PcmStream::End end) { outputEnded(end); };
    }

    // Any thread. The context object dies with the player, taking
    // notifications still queued for it along.
    void outputEnded(PcmStream::End end)
    {
        QMetaObject::invokeMethod(
            &m_context, [this, end] { deliverEnd(end); }, Qt::QueuedConnection);
    }

    // Main thread. An end that a seek, pause or stop overtook is dropped: the
    // output reports it again when it plays on. Not so an end where the
    // output went on into the next player: that end is past for good, and
    // the output keeps running for the next player.
    void deliverEnd(PcmStream::End end)
    {
        if (end.generation != m_stream.generation())
            return;
        if (!end.handedOver) {
            if (!m_line->playing)
                return;
            m_line->output->suspend();
            m_line->playing = false;
        }
        if (m_finished)
            m_finished(this, end.success);
    }

    void decodeLoop()
    {
        quint64 generation = 0;
        bool ended = false;
        float gain = 1;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_decoding; });
            gain = m_trackGain;
        }
        std::vector<float> decoded;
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
            switch (m_decoder->decode(decoded)) {
            case FfmpegDecoder::Step::samples:
                scaleTo16Bit(decoded, gain, samples);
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
    std::shared_ptr<Line> m_line;
    FinishedHandler m_finished;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Seek> m_seek;
    bool m_quit = false;
    bool m_decoding = false;
    float m_trackGain = 1;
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
    return openDecodingFilePlayer(
        url, [](PcmStream& stream, AudioOutput::EndHandler onEnd) { return makeSinkOutput(stream, std::move(onEnd)); });
}

std::unique_ptr<AudioFilePlayer> openNullAudioFilePlayer(const QUrl& url, SampleTap tap)
{
    return openDecodingFilePlayer(url, [tap = std::move(tap)](PcmStream& stream, AudioOutput::EndHandler onEnd) {
        return makeNullOutput(stream, std::move(onEnd), tap);
    });
}

} // namespace lyrio
