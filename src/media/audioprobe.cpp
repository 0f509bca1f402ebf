#include "media/audioprobe.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <memory>
#include <mutex>

namespace lyrio {

namespace {

using Clock = std::chrono::steady_clock;

// A malformed file must not keep a reader busy: FFmpeg asks this between
// its reads whether to give up.
constexpr auto workBudget = std::chrono::seconds(5);
// Packets read while looking for one that decodes, or for the stream's own
// packets after a seek.
constexpr int packetLimit = 32;
// How far the data must reach: nine tenths of the declared duration, less
// half a second for the last packets of short files and encoder delay.
constexpr double reachedShare = 0.9;
constexpr double reachSlack = 0.5;

int pastDeadline(void* deadline)
{
    return Clock::now() > *static_cast<Clock::time_point*>(deadline) ? 1 : 0;
}

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecCloser>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

FormatContext open(const QString& path, Clock::time_point* deadline)
{
    // FFmpeg logs to stderr by default; Lyrio keeps no log.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->interrupt_callback = AVIOInterruptCB { pastDeadline, deadline };
    // MP3: seek through the VBR header's table of contents rather than by
    // reading every frame up to the target.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "usetoc", "1", 0);
    // On failure FFmpeg frees the context itself.
    const int opened = avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    return FormatContext(context);
}

int audioStream(const AVFormatContext& format)
{
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* stream = format.streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

CodecContext openDecoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

// Reads the next packet of the stream into packet, skipping others.
bool readPacket(AVFormatContext& format, int stream, AVPacket& packet)
{
    for (int read = 0; read < packetLimit; ++read) {
        av_packet_unref(&packet);
        if (av_read_frame(&format, &packet) < 0)
            return false;
        if (packet.stream_index == stream)
            return true;
    }
    return false;
}

bool decodesFirstPacket(AVFormatContext& format, int stream, AVCodecContext& decoder)
{
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    if (!packet || !frame)
        return false;
    for (int sent = 0; sent < packetLimit; ++sent) {
        if (!readPacket(format, stream, *packet) || avcodec_send_packet(&decoder, packet.get()) < 0)
            return false;
        const int received = avcodec_receive_frame(&decoder, frame.get());
        if (received == 0)
            return frame->nb_samples > 0;
        if (received != AVERROR(EAGAIN))
            return false;
    }
    return false;
}

// Whether a packet of the stream starts at or after the given time.
bool reaches(AVFormatContext& format, int stream, double seconds)
{
    if (seconds <= 0)
        return true;
    const AVStream& audio = *format.streams[stream];
    const auto timestamp = int64_t(seconds / av_q2d(audio.time_base));
    if (av_seek_frame(&format, stream, timestamp, 0) < 0)
        return false;
    const Packet packet(av_packet_alloc());
    return packet && readPacket(format, stream, *packet) && packet->size > 0;
}

} // namespace

bool isPlayableAudio(const QString& path, std::optional<double> declaredDuration)
{
    Clock::time_point deadline = Clock::now() + workBudget;
    const FormatContext format = open(path, &deadline);
    if (!format)
        return false;
    const int stream = audioStream(*format);
    if (stream < 0)
        return false;
    const CodecContext decoder = openDecoder(*format->streams[stream]);
    return decoder && decodesFirstPacket(*format, stream, *decoder)
        && (!declaredDuration || reaches(*format, stream, *declaredDuration * reachedShare - reachSlack));
}

} // namespace lyrio
