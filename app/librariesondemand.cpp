// FFmpeg is loaded the first time the program decodes, probes or encodes
// audio, not when it starts. Its libraries bring about ninety more (video
// codecs, network protocols, TLS); merely loading them all costs some 30 MB
// of resident memory and tens of milliseconds, while a start that finds the
// library in the track cache and its loudness in the store never calls into
// them. The same goes for OpenSSL's libcrypto (some 3.5 MB), which hashes
// artwork only when some is read.
//
// Each such function the program calls is defined here: on its first call
// it opens the library of the version the program was built against and
// from then on calls the real function. The program links with --as-needed,
// so those libraries drop out of its load-time dependencies as long as
// every function it calls is listed below (a test checks that).
#include <openssl/opensslv.h>
#include <openssl/sha.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* openLibrary(const char* file)
{
    // The program cannot work on without it; a missing library would have
    // stopped it at start before.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Lyrio: %s\n", dlerror());
        std::abort();
    }
    return handle;
}

#define LYRIO_LIBRARY(name, major)                                                                                     \
    void* name()                                                                                                       \
    {                                                                                                                  \
        static void* const handle = openLibrary("lib" #name ".so." AV_STRINGIFY(major));                               \
        return handle;                                                                                                 \
    }

LYRIO_LIBRARY(avutil, LIBAVUTIL_VERSION_MAJOR)
LYRIO_LIBRARY(avcodec, LIBAVCODEC_VERSION_MAJOR)
LYRIO_LIBRARY(avformat, LIBAVFORMAT_VERSION_MAJOR)
LYRIO_LIBRARY(swresample, LIBSWRESAMPLE_VERSION_MAJOR)
LYRIO_LIBRARY(crypto, OPENSSL_SHLIB_VERSION)

template <typename> struct Signature;
template <typename Result, typename... Arguments> struct Signature<Result(Arguments...)> {
    using Return = Result;
    using Pointer = Result (*)(Arguments...);
};

template <typename Function> typename Signature<Function>::Pointer resolve(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (!symbol) {
        std::fprintf(stderr, "Lyrio: %s\n", dlerror());
        std::abort();
    }
    return reinterpret_cast<typename Signature<Function>::Pointer>(symbol);
}

} // namespace

// Hidden, so that the libraries, once loaded, call each other and not
// these. (The functions' attributes, such as warn_unused_result, do not
// matter to the signature taken from them.)
#pragma GCC diagnostic ignored "-Wignored-attributes"
#define LYRIO_ON_DEMAND(library, name, parameters, arguments)                                                          \
    extern "C" __attribute__((visibility("hidden"))) Signature<decltype(name)>::Return name parameters                 \
    {                                                                                                                  \
        static const auto real = resolve<decltype(name)>(library(), #name);                                            \
        return real arguments;                                                                                         \
    }

LYRIO_ON_DEMAND(avutil, av_channel_layout_copy, (AVChannelLayout * to, const AVChannelLayout* from), (to, from))
LYRIO_ON_DEMAND(avutil, av_channel_layout_default, (AVChannelLayout * layout, int channels), (layout, channels))
LYRIO_ON_DEMAND(avutil, av_channel_layout_uninit, (AVChannelLayout * layout), (layout))
LYRIO_ON_DEMAND(avutil, av_dict_free, (AVDictionary * *dictionary), (dictionary))
LYRIO_ON_DEMAND(avutil, av_dict_get,
    (const AVDictionary* dictionary, const char* key, const AVDictionaryEntry* previous, int flags),
    (dictionary, key, previous, flags))
LYRIO_ON_DEMAND(avutil, av_dict_set, (AVDictionary * *dictionary, const char* key, const char* value, int flags),
    (dictionary, key, value, flags))
LYRIO_ON_DEMAND(avutil, av_frame_alloc, (), ())
LYRIO_ON_DEMAND(avutil, av_frame_free, (AVFrame * *frame), (frame))
LYRIO_ON_DEMAND(avutil, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
LYRIO_ON_DEMAND(avutil, av_frame_make_writable, (AVFrame * frame), (frame))
LYRIO_ON_DEMAND(avutil, av_frame_unref, (AVFrame * frame), (frame))
LYRIO_ON_DEMAND(avutil, av_get_bytes_per_sample, (enum AVSampleFormat format), (format))
LYRIO_ON_DEMAND(avutil, av_log_set_level, (int level), (level))
LYRIO_ON_DEMAND(avutil, av_sample_fmt_is_planar, (enum AVSampleFormat format), (format))
LYRIO_ON_DEMAND(avutil, av_strerror, (int error, char* buffer, size_t size), (error, buffer, size))

LYRIO_ON_DEMAND(avcodec, av_packet_alloc, (), ())
LYRIO_ON_DEMAND(avcodec, av_packet_free, (AVPacket * *packet), (packet))
LYRIO_ON_DEMAND(avcodec, av_packet_rescale_ts, (AVPacket * packet, AVRational from, AVRational to), (packet, from, to))
LYRIO_ON_DEMAND(avcodec, av_packet_unref, (AVPacket * packet), (packet))
LYRIO_ON_DEMAND(avcodec, avcodec_alloc_context3, (const AVCodec* codec), (codec))
LYRIO_ON_DEMAND(avcodec, avcodec_find_encoder_by_name, (const char* name), (name))
LYRIO_ON_DEMAND(avcodec, avcodec_flush_buffers, (AVCodecContext * context), (context))
LYRIO_ON_DEMAND(avcodec, avcodec_free_context, (AVCodecContext * *context), (context))
LYRIO_ON_DEMAND(avcodec, avcodec_open2, (AVCodecContext * context, const AVCodec* codec, AVDictionary** options),
    (context, codec, options))
LYRIO_ON_DEMAND(avcodec, avcodec_parameters_from_context,
    (AVCodecParameters * parameters, const AVCodecContext* context), (parameters, context))
LYRIO_ON_DEMAND(avcodec, avcodec_parameters_to_context, (AVCodecContext * context, const AVCodecParameters* parameters),
    (context, parameters))
LYRIO_ON_DEMAND(avcodec, avcodec_receive_frame, (AVCodecContext * context, AVFrame* frame), (context, frame))
LYRIO_ON_DEMAND(avcodec, avcodec_receive_packet, (AVCodecContext * context, AVPacket* packet), (context, packet))
LYRIO_ON_DEMAND(avcodec, avcodec_send_frame, (AVCodecContext * context, const AVFrame* frame), (context, frame))
LYRIO_ON_DEMAND(avcodec, avcodec_send_packet, (AVCodecContext * context, const AVPacket* packet), (context, packet))

LYRIO_ON_DEMAND(avformat, av_find_best_stream,
    (AVFormatContext * context, enum AVMediaType type, int wanted, int related, const AVCodec** decoder, int flags),
    (context, type, wanted, related, decoder, flags))
LYRIO_ON_DEMAND(avformat, av_interleaved_write_frame, (AVFormatContext * context, AVPacket* packet), (context, packet))
LYRIO_ON_DEMAND(avformat, av_read_frame, (AVFormatContext * context, AVPacket* packet), (context, packet))
LYRIO_ON_DEMAND(avformat, av_write_trailer, (AVFormatContext * context), (context))
LYRIO_ON_DEMAND(avformat, avformat_alloc_output_context2,
    (AVFormatContext * *context, const AVOutputFormat* format, const char* name, const char* file),
    (context, format, name, file))
LYRIO_ON_DEMAND(avformat, avformat_close_input, (AVFormatContext * *context), (context))
LYRIO_ON_DEMAND(
    avformat, avformat_find_stream_info, (AVFormatContext * context, AVDictionary** options), (context, options))
LYRIO_ON_DEMAND(avformat, avformat_free_context, (AVFormatContext * context), (context))
LYRIO_ON_DEMAND(avformat, avformat_new_stream, (AVFormatContext * context, const AVCodec* codec), (context, codec))
LYRIO_ON_DEMAND(avformat, avformat_open_input,
    (AVFormatContext * *context, const char* url, const AVInputFormat* format, AVDictionary** options),
    (context, url, format, options))
LYRIO_ON_DEMAND(avformat, avformat_seek_file,
    (AVFormatContext * context, int stream, int64_t lowest, int64_t target, int64_t highest, int flags),
    (context, stream, lowest, target, highest, flags))
LYRIO_ON_DEMAND(
    avformat, avformat_write_header, (AVFormatContext * context, AVDictionary** options), (context, options))
LYRIO_ON_DEMAND(avformat, avio_closep, (AVIOContext * *context), (context))
LYRIO_ON_DEMAND(avformat, avio_open, (AVIOContext * *context, const char* url, int flags), (context, url, flags))

LYRIO_ON_DEMAND(swresample, swr_alloc_set_opts2,
    (SwrContext * *context, AVChannelLayout* outLayout, enum AVSampleFormat outFormat, int outRate,
        AVChannelLayout* inLayout, enum AVSampleFormat inFormat, int inRate, int logOffset, void* logContext),
    (context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logContext))
LYRIO_ON_DEMAND(swresample, swr_convert,
    (SwrContext * context, uint8_t** out, int outCount, const uint8_t** in, int inCount),
    (context, out, outCount, in, inCount))
LYRIO_ON_DEMAND(swresample, swr_free, (SwrContext * *context), (context))
LYRIO_ON_DEMAND(swresample, swr_get_out_samples, (SwrContext * context, int samples), (context, samples))
LYRIO_ON_DEMAND(swresample, swr_init, (SwrContext * context), (context))

LYRIO_ON_DEMAND(crypto, SHA256, (const unsigned char* data, size_t size, unsigned char* digest), (data, size, digest))
