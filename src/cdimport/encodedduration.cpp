/*
 * Reads an encoded file's headers through libavformat to find its playing time. Once the input is
 * open, InputCloser closes it on every return.
 */
#include "cdimport/encodedduration.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <memory>

namespace lyrio {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};

} // namespace

std::optional<double> encodedDuration(const QString& path)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return std::nullopt;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::nullopt;
    const AVStream* stream = input->streams[index];
    double seconds = 0;
    // The stream's duration is counted in the stream's own time base; for example, 7,938,000 ticks
    // at a base of 1/44,100 give 180 s. The fallback is the container's duration, counted in
    // AV_TIME_BASE units (microseconds).
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        seconds = double(stream->duration) * av_q2d(stream->time_base);
    else if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        seconds = double(input->duration) / AV_TIME_BASE;
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}

} // namespace lyrio
