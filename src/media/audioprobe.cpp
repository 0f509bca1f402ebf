/*
 * Checks that a path holds audio that FFmpeg can really decode, and returns its duration and the
 * container's title, artist and album. probeAudio opens the file under a protocol and container
 * whitelist and picks the best audio stream and its decoder. It needs one decoded frame before it
 * trusts the stream's duration. The Release functor lets unique_ptr free each libav object with
 * its matching call on every early return. Any failure, from opening the file to a missing
 * duration, yields nullopt.
 */
#include "media/audioprobe.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

namespace lyrio {

namespace {

// As for playback: only local files and the containers of the supported
// files that TagLib reads, so a crafted file cannot make the demuxer open
// other files or network addresses.
constexpr const char* allowedProtocols = "file";
constexpr const char* allowedContainers = "mp3,mov,wav,aiff";
// Packets read, at most, before the first audio frame must have decoded.
constexpr int packetsTried = 32;

struct Release {
    void operator()(AVFormatContext* container) const { avformat_close_input(&container); }
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

std::unique_ptr<AVFormatContext, Release> openContainer(const QString& path)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", allowedProtocols, 0);
    av_dict_set(&options, "format_whitelist", allowedContainers, 0);
    AVFormatContext* container = nullptr;
    // The explicit file: prefix and the absolute path keep a name that contains a colon from being
    // read as another protocol.
    const QByteArray location = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int result = avformat_open_input(&container, location.constData(), nullptr, &options);
    av_dict_free(&options);
    // avformat_open_input frees the context itself on failure, so ownership is taken only after
    // success; if the stream-info probe then fails, the unique_ptr closes the context.
    if (result < 0)
        return nullptr;
    std::unique_ptr<AVFormatContext, Release> owned(container);
    if (avformat_find_stream_info(container, nullptr) < 0)
        return nullptr;
    return owned;
}

bool firstFrameDecodes(AVFormatContext& container, int streamIndex, AVCodecContext& codec)
{
    const std::unique_ptr<AVPacket, Release> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, Release> frame(av_frame_alloc());
    if (!packet || !frame)
        return false;
    // Only packets of the chosen stream count towards the limit of 32; packets of other streams
    // are read and dropped.
    for (int tried = 0; tried < packetsTried;) {
        const int read = av_read_frame(&container, packet.get());
        if (read < 0) {
            // Codecs with a delay hand out their first frame when flushed.
            return avcodec_send_packet(&codec, nullptr) >= 0 && avcodec_receive_frame(&codec, frame.get()) == 0;
        }
        int sent = 0;
        if (packet->stream_index == streamIndex) {
            sent = avcodec_send_packet(&codec, packet.get());
            ++tried;
        }
        av_packet_unref(packet.get());
        if (sent < 0)
            return false;
        const int received = avcodec_receive_frame(&codec, frame.get());
        if (received == 0)
            return frame->nb_samples > 0;
        // EAGAIN means the decoder wants more input; any other code, end of stream included, ends
        // the probe as a failure.
        if (received != AVERROR(EAGAIN))
            return false;
    }
    return false;
}

std::optional<double> streamSeconds(const AVFormatContext& container, const AVStream& stream)
{
    // The stream's duration counts from its timestamp 0, which lies before
    // the first sample played when the encoder's delay is trimmed off.
    const double timeBase = av_q2d(stream.time_base);
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        // A duration of 441000 at a time base of 1/44100, with a start of 1105, gives 10 − 0.025 =
        // 9.975 s; a start past the duration clamps to 0.
        const double start = stream.start_time != AV_NOPTS_VALUE ? double(stream.start_time) * timeBase : 0;
        return std::max(0.0, double(stream.duration) * timeBase - start);
    }
    if (container.duration != AV_NOPTS_VALUE && container.duration > 0)
        return double(container.duration) / AV_TIME_BASE;
    return std::nullopt;
}

std::optional<QString> metadataText(const AVDictionary* metadata, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    // Only the container's metadata is read; a stream's own tags are not consulted.
    return entry ? nonBlank(QString::fromUtf8(entry->value)) : std::nullopt;
}

} // namespace

std::optional<TagFacts> probeAudio(const QString& path)
{
    // A damaged file is a normal answer here, not something to print.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    static_cast<void>(quiet);

    const std::unique_ptr<AVFormatContext, Release> container = openContainer(path);
    if (!container)
        return std::nullopt;
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(container.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return std::nullopt;
    const AVStream* stream = container->streams[index];
    const std::unique_ptr<AVCodecContext, Release> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0
        || avcodec_open2(codec.get(), decoder, nullptr) < 0 || !firstFrameDecodes(*container, index, *codec))
        return std::nullopt;
    const std::optional<double> seconds = streamSeconds(*container, *stream);
    if (!seconds)
        return std::nullopt;
    TagFacts facts;
    facts.duration = *seconds;
    facts.title = metadataText(container->metadata, "title");
    facts.artist = metadataText(container->metadata, "artist");
    facts.album = metadataText(container->metadata, "album");
    return facts;
}

} // namespace lyrio
