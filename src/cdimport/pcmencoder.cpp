#include "cdimport/audiosource.h"
#include "cdimport/encoderfiles.h"
#include "cdimport/encoders.h"

namespace lyrio::encoding {

namespace {

constexpr qint64 blockFrames = 32768;

struct Closer {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

void encodePCM(AudioSource& source, const QString& output, bool aiff)
{
    SF_INFO format{};
    format.samplerate = source.sampleRate();
    format.channels = source.channels();
    format.format = aiff ? (SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG)
                         : (SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE);
    if (!sf_format_check(&format))
        throw PlaybackError(PlaybackError::invalidAudio);

    // Created through QFile for the system's own reason on failure; closed
    // after the writer, which finishes the header through the descriptor.
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw cannotCreate(output, file.errorString());
    std::unique_ptr<SNDFILE, Closer> writer(sf_open_fd(file.handle(), SFM_WRITE, &format, SF_FALSE));
    if (!writer)
        throw cannotCreate(output, QString::fromUtf8(sf_strerror(nullptr)));

    streamBlocks<qint16>(source, blockFrames, [&](const qint16* samples, qint64 frames) {
        if (sf_writef_short(writer.get(), samples, frames) != frames)
            throw cannotWrite(output, QString::fromUtf8(sf_strerror(writer.get())));
    });
    // Closing rewrites the header with the final sizes.
    if (const int error = sf_close(writer.release()); error != SF_ERR_NO_ERROR)
        throw cannotWrite(output, QString::fromUtf8(sf_error_number(error)));
}

} // namespace lyrio::encoding
