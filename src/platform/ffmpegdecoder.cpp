#include "platform/ffmpegdecoder.h"

#include "platform/fileerror.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <string_view>

namespace lyrio {

namespace {

// Only local files, and only the containers of the supported audio files
// (FLAC and Opus included, and the decoded CAF files): a crafted file must not make the demuxer open
// network addresses or other files, as playlist-like formats would.
constexpr const char* allowedProtocols = "file";
constexpr const char* allowedContainers = "mp3,mov,wav,aiff,caf,ogg,flac";

[[noreturn]] void throwOpenError(int error, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    FileError::Code code = FileError::other;
    QString reason = QStringLiteral("it isn’t in the correct format");
    if (error == AVERROR(ENOENT)) {
        code = FileError::noSuchFile;
        reason = QStringLiteral("there is no such file");
    } else if (error == AVERROR(EACCES) || error == AVERROR(EPERM)) {
        reason = QStringLiteral("you don’t have permission to view it");
    }
    throw FileError(code, QStringLiteral("The file “%1” couldn’t be opened because %2.").arg(name, reason));
}

// The "iTunSMPB" text: hexadecimal fields, the second the encoder delay, the
// third the padding and the fourth the length of the audio in samples.
std::optional<qint64> iTunesGaplessLength(const AVDictionary* metadata)
{
    const AVDictionaryEntry* entry = av_dict_get(metadata, "iTunSMPB", nullptr, 0);
    if (!entry)
        return std::nullopt;
    const QList<QByteArray> fields = QByteArray(entry->value).simplified().split(' ');
    bool valid = false;
    const qint64 length = fields.size() > 3 ? fields[3].toLongLong(&valid, 16) : 0;
    return valid && length > 0 ? std::optional<qint64>(length) : std::nullopt;
}

} // namespace

void FfmpegDecoder::Release::operator()(AVFormatContext* container) const { avformat_close_input(&container); }
void FfmpegDecoder::Release::operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
void FfmpegDecoder::Release::operator()(SwrContext* resampler) const { swr_free(&resampler); }
void FfmpegDecoder::Release::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void FfmpegDecoder::Release::operator()(AVFrame* frame) const { av_frame_free(&frame); }

FfmpegDecoder::FfmpegDecoder(const QString& path)
    : m_packet(av_packet_alloc())
    , m_frame(av_frame_alloc())
{
    // FFmpeg reports damaged frames on stderr; the player reports them
    // through its end notification instead.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    static_cast<void>(quiet);
    if (!m_packet || !m_frame)
        throwOpenError(AVERROR(ENOMEM), path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", allowedProtocols, 0);
    av_dict_set(&options, "format_whitelist", allowedContainers, 0);
    AVFormatContext* container = nullptr;
    const QByteArray location = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    int result = avformat_open_input(&container, location.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        throwOpenError(result, path);
    m_container.reset(container);
    if ((result = avformat_find_stream_info(container, nullptr)) < 0)
        throwOpenError(result, path);

    const AVCodec* codec = nullptr;
    m_streamIndex = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || !codec)
        throwOpenError(AVERROR_INVALIDDATA, path);
    const AVStream* stream = container->streams[m_streamIndex];
    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0
        || avcodec_open2(m_codec.get(), codec, nullptr) < 0)
        throwOpenError(AVERROR_INVALIDDATA, path);
    const int rate = stream->codecpar->sample_rate;
    const int channels = stream->codecpar->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0)
        throwOpenError(AVERROR_INVALIDDATA, path);
    m_format = PcmFormat{rate, std::min(channels, 2)};

    m_timeBase = av_q2d(stream->time_base);
    m_startTime = stream->start_time != AV_NOPTS_VALUE ? double(stream->start_time) * m_timeBase : 0;
    // The stream's duration counts from its timestamp 0, which lies before
    // position 0 when the encoder's delay is trimmed off.
    if (stream->duration != AV_NOPTS_VALUE)
        m_duration = std::max(0.0, double(stream->duration) * m_timeBase - m_startTime);
    else if (container->duration != AV_NOPTS_VALUE)
        m_duration = double(container->duration) / AV_TIME_BASE;
    // The Ogg demuxer counts an Opus stream's duration from its first
    // packet, whose pre-skip the decoder drops.
    if (std::string_view(container->iformat->name) == "ogg" && stream->codecpar->initial_padding > 0)
        m_duration = std::max(0.0, m_duration - double(stream->codecpar->initial_padding) / rate);
    // FFmpeg trims an MP3's LAME delay and padding and an MP4's encoder
    // delay, but decodes an MP4's last packet whole: the edit list's length,
    // which FFmpeg reports as the stream's duration, or else the length in
    // the iTunes gapless information, ends the audio there. (The MP4 demuxer
    // is named "mov,mp4,m4a,…".)
    if (std::string_view(container->iformat->name).starts_with("mov,")) {
        if (stream->duration != AV_NOPTS_VALUE)
            m_endSample = std::llround(m_duration * rate);
        if (const auto length = iTunesGaplessLength(container->metadata)) {
            m_endSample = std::min(m_endSample.value_or(*length), *length);
            m_duration = double(*m_endSample) / rate;
        }
    }
}

FfmpegDecoder::~FfmpegDecoder() = default;

FfmpegDecoder::Step FfmpegDecoder::decode(std::vector<float>& samples)
{
    samples.clear();
    for (;;) {
        int result = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (result == 0) {
            const bool converted = convert(*m_frame, samples);
            av_frame_unref(m_frame.get());
            if (!converted)
                return Step::failed;
            if (!samples.empty())
                return Step::samples;
            continue;
        }
        if (result == AVERROR_EOF)
            return Step::end;
        if (result != AVERROR(EAGAIN))
            return Step::failed;

        result = av_read_frame(m_container.get(), m_packet.get());
        if (result == AVERROR_EOF) {
            // Flush the decoder once; it then answers AVERROR_EOF above.
            if (m_draining || avcodec_send_packet(m_codec.get(), nullptr) < 0)
                return Step::end;
            m_draining = true;
            continue;
        }
        if (result < 0)
            return Step::failed;
        if (m_packet->stream_index == m_streamIndex)
            result = avcodec_send_packet(m_codec.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (result < 0)
            return Step::failed;
    }
}

bool FfmpegDecoder::seek(double seconds)
{
    const auto target = std::llround((seconds + m_startTime) / m_timeBase);
    if (avformat_seek_file(m_container.get(), m_streamIndex, INT64_MIN, target, target, 0) < 0)
        return false;
    avcodec_flush_buffers(m_codec.get());
    if (m_resampler && swr_init(m_resampler.get()) < 0)
        return false;
    m_draining = false;
    m_seekTarget = seconds;
    m_nextStart = seconds;
    return true;
}

double FfmpegDecoder::frameStart(const AVFrame& frame) const
{
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return m_nextStart;
    // The decoder trims the encoder delay off the first frame but may leave
    // its timestamp at the untrimmed start; what it hands out never lies
    // before position 0.
    return std::max(0.0, double(frame.best_effort_timestamp) * m_timeBase - m_startTime);
}

bool FfmpegDecoder::configureResampler(const AVFrame& frame)
{
    const int channels = frame.ch_layout.nb_channels;
    if (m_resampler && frame.format == m_resamplerFormat && frame.sample_rate == m_resamplerRate
        && channels == m_resamplerChannels)
        return true;
    AVChannelLayout input;
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&input, &frame.ch_layout) < 0)
        av_channel_layout_default(&input, channels);
    AVChannelLayout output;
    av_channel_layout_default(&output, m_format.channels);
    SwrContext* resampler = nullptr;
    const int result = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_FLT, m_format.sampleRate, &input,
                                           AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&output);
    m_resampler.reset(resampler);
    if (result < 0 || swr_init(resampler) < 0) {
        m_resampler.reset();
        return false;
    }
    m_resamplerFormat = frame.format;
    m_resamplerRate = frame.sample_rate;
    m_resamplerChannels = channels;
    return true;
}

bool FfmpegDecoder::convert(const AVFrame& frame, std::vector<float>& samples)
{
    if (frame.nb_samples <= 0 || frame.sample_rate <= 0)
        return true;
    if (!configureResampler(frame))
        return false;
    const double start = frameStart(frame);
    m_nextStart = start + double(frame.nb_samples) / frame.sample_rate;
    int skip = 0;
    if (m_seekTarget) {
        // The container lands on a packet at or before the target: drop the
        // samples that precede it.
        const auto drop = std::llround((*m_seekTarget - start) * frame.sample_rate);
        if (drop >= frame.nb_samples)
            return true;
        skip = int(std::max<long long>(drop, 0));
        m_position = std::llround(*m_seekTarget * frame.sample_rate);
        m_seekTarget.reset();
    }

    const auto format = AVSampleFormat(frame.format);
    const int bytesPerSample = av_get_bytes_per_sample(format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int planes = planar ? frame.ch_layout.nb_channels : 1;
    const int stride = bytesPerSample * (planar ? 1 : frame.ch_layout.nb_channels);
    m_planes.resize(size_t(planes));
    for (int plane = 0; plane < planes; ++plane)
        m_planes[size_t(plane)] = frame.extended_data[plane] + ptrdiff_t(skip) * stride;

    int inputCount = frame.nb_samples - skip;
    if (m_endSample)
        inputCount = int(std::clamp<qint64>(*m_endSample - m_position, 0, inputCount));
    m_position += inputCount;
    if (inputCount == 0)
        return true;
    const int capacity = swr_get_out_samples(m_resampler.get(), inputCount);
    if (capacity < 0)
        return false;
    samples.resize(size_t(capacity) * size_t(m_format.channels));
    auto* output = reinterpret_cast<uint8_t*>(samples.data());
    const int converted = swr_convert(m_resampler.get(), &output, capacity, m_planes.data(), inputCount);
    if (converted < 0)
        return false;
    samples.resize(size_t(converted) * size_t(m_format.channels));
    return true;
}

} // namespace lyrio
