/*
 * Encodes a source to AAC in an MPEG-4 file with FFmpeg. encodeM4A streams the source in blocks of
 * float samples into AacWriter. Its constructor sets up the muxer, encoder, stream, frame and
 * packet, then writes the header. write repacks interleaved samples into planar encoder frames,
 * and finish drains the encoder and writes the trailer. Failures of the output file become
 * FileErrors carrying FFmpeg's text; every other refusal is PlaybackError::invalidAudio. The Owned
 * pointers free every context when the writer goes, including after a throw.
 */
#include "cdimport/audiosource.h"
#include "cdimport/encoderfiles.h"
#include "cdimport/encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace lyrio::encoding {

namespace {

constexpr qint64 blockFrames = 32768;
constexpr qint64 bitRate = 256000;

struct Deleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVFormatContext* muxer) const
    {
        // avio_closep leaves pb null, so once finish() has closed the file this does nothing more
        // to it; the context and its streams are freed next.
        avio_closep(&muxer->pb);
        avformat_free_context(muxer);
    }
};
template <typename T>
using Owned = std::unique_ptr<T, Deleter>;

QString errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

void check(int result)
{
    if (result < 0)
        throw PlaybackError(PlaybackError::invalidAudio);
}

// FFmpeg's own AAC encoder, which takes planar float samples in frames of
// 1,024.
class AacWriter {
public:
    AacWriter(const AudioSource& source, const QString& output) : m_output(output)
    {
        AVFormatContext* muxer = nullptr;
        // "ipod" names FFmpeg's muxer for the .m4a flavour of MPEG-4, so it is chosen whatever the
        // file's extension.
        check(avformat_alloc_output_context2(&muxer, nullptr, "ipod", output.toUtf8().constData()));
        m_muxer.reset(muxer);

        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        m_codec.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_codec)
            throw PlaybackError(PlaybackError::invalidAudio);
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = source.sampleRate();
        av_channel_layout_default(&m_codec->ch_layout, source.channels());
        m_codec->bit_rate = bitRate;
        m_codec->time_base = AVRational{1, source.sampleRate()};
        // Such containers keep the codec setup once in the header, so the encoder must produce it
        // as extradata; the flag has to be set before avcodec_open2.
        if (m_muxer->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(m_codec.get(), codec, nullptr));

        m_stream = avformat_new_stream(m_muxer.get(), nullptr);
        if (!m_stream)
            throw PlaybackError(PlaybackError::invalidAudio);
        check(avcodec_parameters_from_context(m_stream->codecpar, m_codec.get()));
        // Writing the header may change the stream's base, so receivePackets rescales each packet
        // from the codec's base to whatever the stream then holds.
        m_stream->time_base = m_codec->time_base;

        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_frame || !m_packet)
            throw PlaybackError(PlaybackError::invalidAudio);
        m_frame->format = m_codec->sample_fmt;
        m_frame->sample_rate = m_codec->sample_rate;
        // frame_size is known only after avcodec_open2 (1,024 for this encoder), so the frame
        // buffer is sized here, once, for a full frame.
        m_frame->nb_samples = m_codec->frame_size;
        check(av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout));
        check(av_frame_get_buffer(m_frame.get(), 0));

        // Before this open, pb is null, so checkMuxer reports earlier failures as invalid audio
        // rather than as the file's.
        if (const int error = avio_open(&m_muxer->pb, output.toUtf8().constData(), AVIO_FLAG_WRITE); error < 0)
            throw cannotCreate(output, errorText(error));
        checkMuxer(avformat_write_header(m_muxer.get(), nullptr));
    }

    // Takes interleaved samples and sends every full frame to the encoder.
    void write(const float* samples, qint64 frames)
    {
        const int channels = m_codec->ch_layout.nb_channels;
        while (frames > 0) {
            // Made writable before the first sample of each frame, because the encoder may still
            // hold a reference to the buffer it was last sent.
            if (m_filled == 0)
                check(av_frame_make_writable(m_frame.get()));
            // Fills the current frame up to frame_size. For example, with 300 frames already
            // filled and a block of 32,768, take is 724; that completes the frame, and the next
            // pass starts a fresh one.
            const int take = int(std::min<qint64>(frames, m_codec->frame_size - m_filled));
            for (int c = 0; c < channels; ++c) {
                // Deinterleaves: sample i of channel c goes to plane c at position m_filled + i.
                float* plane = reinterpret_cast<float*>(m_frame->extended_data[c]) + m_filled;
                for (int i = 0; i < take; ++i)
                    plane[i] = samples[i * channels + c];
            }
            samples += qint64(take) * channels;
            frames -= take;
            m_filled += take;
            if (m_filled == m_codec->frame_size)
                sendFrame();
        }
    }

    // Sends the last, shorter frame, drains the encoder and completes the file.
    void finish()
    {
        // Only this last frame may hold fewer samples than frame_size.
        if (m_filled > 0)
            sendFrame();
        // A null frame starts draining; receivePackets then runs until AVERROR_EOF and writes the
        // packets the encoder was still holding.
        check(avcodec_send_frame(m_codec.get(), nullptr));
        receivePackets();
        // The trailer completes the file's index; without it the file is not playable.
        checkMuxer(av_write_trailer(m_muxer.get()));
        // Closing flushes buffered output, so a write error can still surface here.
        if (const int error = avio_closep(&m_muxer->pb); error < 0)
            throw cannotWrite(m_output, errorText(error));
    }

private:
    void sendFrame()
    {
        // Set on every send because the last frame may be short.
        m_frame->nb_samples = m_filled;
        // Timestamps count samples sent so far in the 1/rate base; for example, the third full
        // frame starts at 2,048.
        m_frame->pts = m_sent;
        check(avcodec_send_frame(m_codec.get(), m_frame.get()));
        m_sent += m_filled;
        m_filled = 0;
        receivePackets();
    }

    void receivePackets()
    {
        for (;;) {
            const int result = avcodec_receive_packet(m_codec.get(), m_packet.get());
            // EAGAIN means the encoder wants more input; EOF means it is fully drained after the
            // null frame.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            check(result);
            av_packet_rescale_ts(m_packet.get(), m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            // Takes the packet's data and leaves it blank for the next one.
            checkMuxer(av_interleaved_write_frame(m_muxer.get(), m_packet.get()));
        }
    }

    // A muxer fails either because its file cannot be written or because it
    // refuses the stream.
    void checkMuxer(int result) const
    {
        if (result >= 0)
            return;
        // A failure with a file open and its error set is reported as the file's own; anything
        // else is the muxer refusing the stream.
        if (m_muxer->pb && m_muxer->pb->error < 0)
            throw cannotWrite(m_output, errorText(m_muxer->pb->error));
        throw PlaybackError(PlaybackError::invalidAudio);
    }

    QString m_output;
    Owned<AVFormatContext> m_muxer;
    Owned<AVCodecContext> m_codec;
    Owned<AVFrame> m_frame;
    Owned<AVPacket> m_packet;
    AVStream* m_stream = nullptr; // owned by the muxer
    int m_filled = 0;             // frames in m_frame
    qint64 m_sent = 0;            // frames sent to the encoder
};

} // namespace

void encodeM4A(AudioSource& source, const QString& output)
{
    AacWriter writer(source, output);
    streamBlocks<float>(source, blockFrames, [&](const float* samples, qint64 frames) { writer.write(samples, frames); });
    writer.finish();
}

} // namespace lyrio::encoding
