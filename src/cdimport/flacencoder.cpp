#include "cdimport/audiosource.h"
#include "cdimport/encoderfiles.h"
#include "cdimport/encoders.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <memory>
#include <vector>

namespace lyrio::encoding {

namespace {

constexpr qint64 blockFrames = 32768;
// The reference encoder's own default, so its files and ours match.
constexpr unsigned compressionLevel = 5;
// Room for the tags written after encoding, so that names and numbers go
// in without moving the audio (as the reference encoder leaves it).
constexpr unsigned paddingBytes = 8192;
// A seek point every ten seconds, as the reference encoder places them.
constexpr unsigned seekSpacingSeconds = 10;

struct Deleter {
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
    void operator()(FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete(block); }
};
template <typename T> using Owned = std::unique_ptr<T, Deleter>;

void check(FLAC__bool ok)
{
    if (!ok)
        throw PlaybackError(PlaybackError::invalidAudio);
}

// The output through QFile, so a failed write gives the system's reason.
// The encoder seeks back at the end to complete the stream information
// (length, MD5 signature) and the seek table.
struct Sink {
    QFile file;
    QString failure; // the first write or seek error

    static FLAC__StreamEncoderWriteStatus write(
        const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t, void* data)
    {
        auto* sink = static_cast<Sink*>(data);
        if (sink->file.write(reinterpret_cast<const char*>(buffer), qint64(bytes)) == qint64(bytes))
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        sink->failure = sink->file.errorString();
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }

    static FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
    {
        auto* sink = static_cast<Sink*>(data);
        if (sink->file.seek(qint64(offset)))
            return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
        sink->failure = sink->file.errorString();
        return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
    {
        *offset = FLAC__uint64(static_cast<Sink*>(data)->file.pos());
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

} // namespace

void encodeFLAC(AudioSource& source, const QString& output)
{
    if (source.frames() <= 0)
        throw PlaybackError(PlaybackError::invalidAudio);
    // Before the encoder, which may still write when it is deleted.
    Sink sink { QFile(output), {} };
    if (!sink.file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw cannotCreate(output, sink.file.errorString());

    Owned<FLAC__StreamEncoder> encoder(FLAC__stream_encoder_new());
    if (!encoder)
        throw PlaybackError(PlaybackError::invalidAudio);
    check(FLAC__stream_encoder_set_compression_level(encoder.get(), compressionLevel));
    check(FLAC__stream_encoder_set_channels(encoder.get(), unsigned(source.channels())));
    check(FLAC__stream_encoder_set_bits_per_sample(encoder.get(), 16));
    check(FLAC__stream_encoder_set_sample_rate(encoder.get(), unsigned(source.sampleRate())));
    check(FLAC__stream_encoder_set_total_samples_estimate(encoder.get(), FLAC__uint64(source.frames())));

    Owned<FLAC__StreamMetadata> seekTable(FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE));
    Owned<FLAC__StreamMetadata> padding(FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING));
    if (!seekTable || !padding)
        throw PlaybackError(PlaybackError::invalidAudio);
    check(FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
        seekTable.get(), unsigned(source.sampleRate()) * seekSpacingSeconds, FLAC__uint64(source.frames())));
    check(FLAC__metadata_object_seektable_template_sort(seekTable.get(), true));
    padding->length = paddingBytes;
    FLAC__StreamMetadata* blocks[] = { seekTable.get(), padding.get() };
    check(FLAC__stream_encoder_set_metadata(encoder.get(), blocks, 2));

    // The encoder's own failures stand for the first write that failed.
    const auto failed = [&] {
        if (!sink.failure.isEmpty())
            throw cannotWrite(output, sink.failure);
        throw PlaybackError(PlaybackError::invalidAudio);
    };
    if (FLAC__stream_encoder_init_stream(encoder.get(), &Sink::write, &Sink::seek, &Sink::tell, nullptr, &sink)
        != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        failed();
    std::vector<FLAC__int32> wide;
    streamBlocks<qint16>(source, blockFrames, [&](const qint16* samples, qint64 frames) {
        wide.assign(samples, samples + frames * source.channels());
        if (!FLAC__stream_encoder_process_interleaved(encoder.get(), wide.data(), unsigned(frames)))
            failed();
    });
    if (!FLAC__stream_encoder_finish(encoder.get()))
        failed();
    if (!sink.file.flush())
        throw cannotWrite(output, sink.file.errorString());
}

} // namespace lyrio::encoding
