#include "platform/audiooutput.h"
#include "platform/pcmchain.h"
#include "platform/samplegain.h"
#include "platform/soundserver.h"
#include "platform/writtenframes.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace lyrio {

namespace {

// While the decoder is behind, the output reads again this often.
constexpr pa_usec_t starvedRetry = 20 * PA_USEC_PER_MSEC;
// An end is looked at no sooner than this: the server's clock and the
// estimate of it never agree to the frame.
constexpr pa_usec_t shortestWait = 10 * PA_USEC_PER_MSEC;
// How often the server's clock is read while it plays on.
constexpr pa_usec_t clockReading = 5 * PA_USEC_PER_SEC;
// What is kept of the audio handed over, beyond the buffer: the part in the
// server's own output buffer, which a new volume also reaches.
constexpr qint64 keptBeyondBufferSeconds = 1;

void release(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}

// Plays the chain of streams through a stream of the sound server. The
// server asks for audio whenever a quarter of its buffer was played, on the
// server connection's thread, which reads it from the chain and hands it
// over at once; nothing of it runs on the main thread, and nothing at all
// while paused. A pause corks the stream, a seek flushes it, and a new
// volume writes what is queued again, so none of them waits for the buffer.
// Ends are reported when their last frame is due to be heard, by a timer on
// the same thread.
class SinkOutput final : public AudioOutput {
public:
    SinkOutput(PcmStream& stream, EndHandler onEnd, std::chrono::milliseconds buffer)
        : m_server(SoundServer::instance())
        , m_chain(stream, std::move(onEnd))
        , m_channels(stream.format().channels)
        , m_bytesPerFrame(qint64(sizeof(qint16)) * m_channels)
        , m_bufferFrames(std::max<qint64>(4, qint64(buffer.count()) * stream.format().sampleRate / 1000))
        , m_written(m_bufferFrames + keptBeyondBufferSeconds * stream.format().sampleRate, m_channels)
    {
    }

    ~SinkOutput() override
    {
        SoundServer::Lock lock(m_server);
        close();
    }

    bool start() override
    {
        SoundServer::Lock lock(m_server);
        if (m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            close();
        if (!m_stream && !open())
            return false;
        if (m_corked)
            cork(false);
        m_ended = false;
        m_suspendedQueue.reset();
        service();
        return true;
    }

    void suspend() override
    {
        SoundServer::Lock lock(m_server);
        if (!m_stream || m_corked)
            return;
        // A corked stream holds what it held and its clock stands.
        m_suspendedQueue = deviceQueuedFrames();
        cork(true);
        wakeIn(std::nullopt);
    }

    qint64 queuedFrames(const PcmStream& stream) const override
    {
        SoundServer::Lock lock(m_server);
        return m_chain.queuedFrames(stream, deviceQueuedFrames());
    }

    bool append(PcmStream& next, EndHandler onEnd) override
    {
        SoundServer::Lock lock(m_server);
        if (!m_chain.append(next, std::move(onEnd)))
            return false;
        // The server asks for nothing while what it asked for before is
        // still owed, which may be the case once the chain ran dry.
        service();
        return true;
    }

    void remove(const PcmStream& stream) override
    {
        SoundServer::Lock lock(m_server);
        const qint64 withdrawn = m_chain.remove(stream);
        if (!m_stream)
            return;
        if (m_chain.isEmpty())
            flush();
        else if (withdrawn > 0)
            cutAt(m_chain.framesOut());
    }

    quint64 reset(PcmStream& stream, double seconds) override
    {
        SoundServer::Lock lock(m_server);
        const quint64 generation = stream.reset(seconds);
        if (m_stream)
            flush();
        return generation;
    }

    void setVolume(float volume) override
    {
        SoundServer::Lock lock(m_server);
        m_volume = volume;
        if (!m_stream)
            return;
        const qint64 from = std::max(m_written.begin(), m_chain.framesOut() - deviceQueuedFrames());
        if (from < m_written.end())
            writeKept(from, m_written.end());
    }

private:
    // Under the lock, on the main thread.
    bool open()
    {
        pa_context* context = m_server.context();
        if (!context)
            return false;
        const pa_sample_spec sampleFormat { PA_SAMPLE_S16LE, uint32_t(m_chain.format().sampleRate), uint8_t(m_channels) };
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
        pa_stream* stream = pa_stream_new_with_proplist(context, "Music", &sampleFormat, nullptr, properties);
        pa_proplist_free(properties);
        if (!stream)
            return false;
        pa_stream_set_state_callback(
            stream, [](pa_stream* changed, void* self) { static_cast<SinkOutput*>(self)->stateChanged(changed); },
            this);
        pa_stream_set_write_callback(
            stream, [](pa_stream*, size_t, void* self) { static_cast<SinkOutput*>(self)->service(); }, this);
        // The whole buffer is the latency from the server's point of view: it
        // keeps part of it in its own output buffer, asks for more each time
        // a quarter was played, and starts as soon as it has a frame, so that
        // the end of a short track plays without further word.
        const auto bytes = [&](qint64 frames) { return uint32_t(frames * m_bytesPerFrame); };
        const pa_buffer_attr attributes { .maxlength = uint32_t(-1),
            .tlength = bytes(m_bufferFrames),
            .prebuf = bytes(1),
            .minreq = bytes(m_bufferFrames / 4),
            .fragsize = uint32_t(-1) };
        if (pa_stream_connect_playback(stream, nullptr, &attributes,
                pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY), nullptr, nullptr)
            == 0) {
            while (pa_stream_get_state(stream) == PA_STREAM_CREATING)
                m_server.wait();
        }
        if (pa_stream_get_state(stream) != PA_STREAM_READY) {
            discard(stream);
            return false;
        }
        m_stream = stream;
        m_corked = false;
        m_written.forget();
        m_known = Known { 0, m_chain.framesOut() };
        m_timer = m_server.api()->time_new(
            m_server.api(), nullptr,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                static_cast<SinkOutput*>(self)->serviceOnTime();
            },
            this);
        return true;
    }

    void close()
    {
        if (m_timer)
            m_server.api()->time_free(std::exchange(m_timer, nullptr));
        if (m_stream)
            discard(std::exchange(m_stream, nullptr));
    }

    static void discard(pa_stream* stream)
    {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    // The server's thread. A stream that fails while it plays (the server
    // went away) ends what it was playing.
    void stateChanged(pa_stream* stream)
    {
        m_server.signal();
        if (stream != m_stream || PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) || m_ended)
            return;
        m_ended = true;
        wakeIn(std::nullopt);
        m_chain.reportFailure();
    }

    // Hands over what the server asked for, reports the ends that are due
    // and sets the timer for what comes next. Under the lock, on any thread.
    void service()
    {
        if (!m_stream || m_corked || m_ended || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return;
        const bool starved = fill();
        if (m_chain.reportEnds(deviceQueuedFrames())) {
            m_ended = true;
            wakeIn(std::nullopt);
            return;
        }
        std::optional<pa_usec_t> wait;
        if (starved)
            wait = starvedRetry;
        if (const auto due = m_chain.dueFrame()) {
            const qint64 ahead = *due - (m_chain.framesOut() - deviceQueuedFrames());
            const auto until = std::max(shortestWait,
                pa_usec_t(std::max<qint64>(0, ahead)) * PA_USEC_PER_SEC / pa_usec_t(m_chain.format().sampleRate));
            wait = std::min(wait.value_or(until), until);
        }
        wakeIn(wait);
    }

    // The timer: the server's clock is read anew first, since it stops
    // where the server last saw the stream stand still (as it does once
    // the last frames were handed over).
    void serviceOnTime()
    {
        m_clockRead = pa_rtclock_now();
        release(pa_stream_update_timing_info(
            m_stream, [](pa_stream*, int, void* self) { static_cast<SinkOutput*>(self)->service(); }, this));
    }

    // Between readings the server's clock is extrapolated from ours; one
    // now and then keeps the two from drifting apart over a long track.
    // `always`: the server's clock changed pace (a cork or a flush).
    void refreshClockNow(bool always)
    {
        const pa_usec_t now = pa_rtclock_now();
        if (!always && now - m_clockRead < clockReading)
            return;
        m_clockRead = now;
        release(pa_stream_update_timing_info(m_stream, nullptr, nullptr));
    }

    // True when the server asked for more than the chain had.
    bool fill()
    {
        const size_t writable = pa_stream_writable_size(m_stream);
        if (writable == size_t(-1))
            return false;
        const auto wanted = qsizetype(qint64(writable) / m_bytesPerFrame);
        if (wanted == 0)
            return false;
        m_block.resize(size_t(wanted * m_channels));
        const qsizetype read = m_chain.read(m_block);
        if (read > 0) {
            const std::span<qint16> samples(m_block.data(), size_t(read * m_channels));
            m_written.append(samples);
            write(samples, 0);
            refreshClockNow(false);
        }
        return read < wanted && !m_chain.exhausted();
    }

    // Hands `samples` over at the volume, `offsetFrames` from where the
    // device's next frame goes.
    void write(std::span<qint16> samples, qint64 offsetFrames)
    {
        applyVolume(samples, m_volume);
        pa_stream_write(
            m_stream, samples.data(), samples.size_bytes(), nullptr, offsetFrames * m_bytesPerFrame, PA_SEEK_RELATIVE);
    }

    // Writes the kept frames [from, to) again, over what the device holds
    // there (the server rewinds what it already took of them); the device
    // goes on from `to`.
    void writeKept(qint64 from, qint64 to)
    {
        m_block.resize(size_t((to - from) * m_channels));
        m_written.copy(from, m_block);
        write(m_block, from - m_written.end());
        m_written.cut(to);
    }

    // The device goes on from `frame`: what was handed over after it is not
    // played. Writing the frame before it again moves the device's end
    // there; the server stops at its end, not at what lies beyond.
    void cutAt(qint64 frame)
    {
        if (frame > m_written.begin())
            writeKept(frame - 1, frame);
        else
            flush();
    }

    void flush()
    {
        release(pa_stream_flush(m_stream, nullptr, nullptr));
        m_written.forget();
        m_known = Known { 0, m_chain.framesOut() };
        if (m_suspendedQueue)
            m_suspendedQueue = 0;
        refreshClockNow(true);
    }

    void cork(bool corked)
    {
        m_corked = corked;
        release(pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr));
        if (!corked)
            refreshClockNow(true);
    }

    void wakeIn(std::optional<pa_usec_t> wait)
    {
        if (m_timer)
            pa_context_rttime_restart(
                pa_stream_get_context(m_stream), m_timer, wait ? pa_rtclock_now() + *wait : PA_USEC_INVALID);
    }

    // Frames handed over and not yet heard: the server's latency, read from
    // its clock. Until the server told it anew (after a flush or a cork),
    // what it held when it last told, and what was handed over since.
    qint64 deviceQueuedFrames() const
    {
        if (!m_stream || m_ended)
            return 0;
        if (m_suspendedQueue)
            return *m_suspendedQueue;
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(m_stream, &latency, &negative) == 0) {
            // A stream that ran dry has played all it was given, whatever
            // the output after it still counts as its latency.
            const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
            const bool dry = timing && !timing->playing && timing->write_index <= timing->read_index;
            const auto frames = qint64(latency * pa_usec_t(m_chain.format().sampleRate) / PA_USEC_PER_SEC);
            m_known = Known { negative || dry ? 0 : frames, m_chain.framesOut() };
            return m_known.queued;
        }
        return std::max<qint64>(0, m_known.queued + m_chain.framesOut() - m_known.framesOut);
    }

    SoundServer& m_server;
    PcmChain m_chain;
    const int m_channels;
    const qint64 m_bytesPerFrame;
    const qint64 m_bufferFrames;
    WrittenFrames m_written;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_timer = nullptr;
    std::vector<qint16> m_block;
    float m_volume = 1;
    // When the server's clock was last read.
    pa_usec_t m_clockRead = 0;
    bool m_corked = false;
    // The last end was reported, or the stream failed: nothing more plays
    // until the next start.
    bool m_ended = false;
    // The frames the device held when it was corked, while it is.
    std::optional<qint64> m_suspendedQueue;
    // What the server last told of its queue, and the frames handed out then.
    struct Known {
        qint64 queued = 0;
        qint64 framesOut = 0;
    };
    mutable Known m_known;
};

} // namespace

std::unique_ptr<AudioOutput> makeSinkOutput(
    PcmStream& stream, AudioOutput::EndHandler onEnd, std::chrono::milliseconds buffer)
{
    return std::make_unique<SinkOutput>(stream, std::move(onEnd), buffer);
}

} // namespace lyrio
