#pragma once

#include "platform/pcmstream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace lyrio {

// Decodes the audio stream of one file with FFmpeg into interleaved float
// samples (full scale ±1, which lossy decodes exceed) at the stream's own rate, mono or stereo (more channels are mixed down
// to stereo). Opening may happen on any thread; afterwards one thread at a
// time uses it (the player's decoder thread).
class FfmpegDecoder {
public:
    // Throws FileError when the file cannot be read or has no decodable
    // audio stream.
    explicit FfmpegDecoder(const QString& path);
    ~FfmpegDecoder();
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    [[nodiscard]] const PcmFormat& format() const { return m_format; }
    // Seconds, as the container states it.
    [[nodiscard]] double duration() const { return m_duration; }

    enum class Step { samples, end, failed };
    // Replaces `samples` with the next decoded block. `end` after the last
    // one; `failed` at the first unreadable or undecodable packet.
    [[nodiscard]] Step decode(std::vector<float>& samples);
    // Positions the decoder so that the next sample decoded is the one at
    // `seconds`: the container seeks to a packet at or before it, and the
    // samples before the target are decoded and dropped. False on failure.
    [[nodiscard]] bool seek(double seconds);

private:
    [[nodiscard]] bool convert(const AVFrame& frame, std::vector<float>& samples);
    [[nodiscard]] bool configureResampler(const AVFrame& frame);
    [[nodiscard]] double frameStart(const AVFrame& frame) const;

    struct Release {
        void operator()(AVFormatContext* container) const;
        void operator()(AVCodecContext* codec) const;
        void operator()(SwrContext* resampler) const;
        void operator()(AVPacket* packet) const;
        void operator()(AVFrame* frame) const;
    };

    std::unique_ptr<AVFormatContext, Release> m_container;
    std::unique_ptr<AVCodecContext, Release> m_codec;
    std::unique_ptr<SwrContext, Release> m_resampler;
    std::unique_ptr<AVPacket, Release> m_packet;
    std::unique_ptr<AVFrame, Release> m_frame;
    int m_streamIndex = -1;
    PcmFormat m_format;
    double m_duration = 0;
    double m_timeBase = 0;  // seconds per stream tick
    double m_startTime = 0; // stream time of position 0
    bool m_draining = false;
    // Input layout the resampler was built for.
    int m_resamplerFormat = -1;
    int m_resamplerRate = 0;
    int m_resamplerChannels = 0;
    // After a seek: position of the first sample to keep, and the expected
    // start of the next frame for frames without a timestamp.
    std::optional<double> m_seekTarget;
    std::vector<const uint8_t*> m_planes; // input of one conversion
    double m_nextStart = 0;
    // Samples: the position of the next sample handed out, and where the
    // audio ends when the container says so (an MP4 edit list, or iTunes
    // gapless information): what lies beyond is the encoder's padding.
    qint64 m_position = 0;
    std::optional<qint64> m_endSample;
};

} // namespace lyrio
