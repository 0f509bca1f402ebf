/*
 * Decodes an Ogg Vorbis file into a 16-bit PCM CAF file through stb_vorbis and libsndfile.
 * decodeVorbis opens the checked decoder, validates its rate and channel count, then creates a
 * CafWriter, which owns the output: a throw at any later step closes and deletes the file, and
 * only keep() after the last block leaves it in place.
 */
#include "media/vorbis.h"

#include "model/playbackerror.h"
#include "platform/fileerror.h"
#include "platform/standardfolders.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <sndfile.h>

#include <climits>
#include <vector>

namespace lyrio {

namespace {

constexpr int blockFrames = 4096;

// The output file: closed, and deleted unless kept, on every path.
class CafWriter {
public:
    CafWriter(const QString& path, SF_INFO format)
        : m_path(path)
    {
        // When this throws, the constructor did not finish, so no destructor runs for the object;
        // the reason comes from libsndfile's last global error.
        m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &format);
        if (!m_file)
            throw failure(sf_strerror(nullptr));
    }
    CafWriter(const CafWriter&) = delete;
    CafWriter& operator=(const CafWriter&) = delete;
    ~CafWriter()
    {
        // Closes before removing, so the file is no longer open when it is deleted.
        if (m_file)
            sf_close(m_file);
        if (!m_kept)
            QFile::remove(m_path);
    }

    void write(const short* samples, int frames)
    {
        if (sf_writef_short(m_file, samples, frames) != frames)
            throw failure(sf_strerror(m_file));
    }
    // Finishes the header; the file stays.
    void keep()
    {
        SNDFILE* file = m_file;
        // Cleared before closing, so the destructor cannot close the handle twice; if closing
        // fails, m_kept stays false and the destructor deletes the incomplete file.
        m_file = nullptr;
        if (sf_close(file) != 0)
            throw failure("the file could not be completed");
        m_kept = true;
    }

private:
    [[nodiscard]] FileError failure(const char* reason) const
    {
        return FileError(FileError::other,
            QStringLiteral("The file “%1” couldn’t be saved: %2.")
                .arg(QFileInfo(m_path).fileName(), QString::fromLocal8Bit(reason)));
    }

    QString m_path;
    SNDFILE* m_file = nullptr;
    bool m_kept = false;
};

QString temporaryCafPath()
{
    return folders::temporary() + QStringLiteral("/Lyrio-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf");
}

} // namespace

QUrl decodeVorbis(const QUrl& url, const CancellationToken& cancellation)
{
    const VorbisHandle decoder = openVorbis(url);
    if (!decoder)
        throw PlaybackError(PlaybackError::invalidAudio);
    const stb_vorbis_info info = stb_vorbis_get_info(decoder.get());
    SF_INFO format {};
    format.samplerate = int(info.sample_rate);
    format.channels = info.channels;
    format.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    if (info.channels < 1 || info.sample_rate == 0 || info.sample_rate > INT_MAX || !sf_format_check(&format))
        throw PlaybackError(PlaybackError::invalidAudio);
    // One block of 4096 frames across all channels: 8192 shorts for stereo.
    std::vector<short> block(size_t(info.channels) * blockFrames);

    const QString path = temporaryCafPath();
    CafWriter output(path, format);
    cancellation.throwIfCancelled();
    qint64 written = 0;
    for (;;) {
        // The last argument counts shorts, not frames; the call returns frames per channel, which
        // is what write takes.
        const int frames
            = stb_vorbis_get_samples_short_interleaved(decoder.get(), info.channels, block.data(), int(block.size()));
        if (frames <= 0) {
            // The end of the stream is an error when no frame was ever written or the decoder
            // stopped on an error; the writer's destructor then deletes the output.
            if (written == 0 || stb_vorbis_get_error(decoder.get()) != VORBIS__no_error)
                throw PlaybackError(PlaybackError::invalidAudio);
            output.keep();
            return QUrl::fromLocalFile(path);
        }
        output.write(block.data(), frames);
        written += frames;
        cancellation.throwIfCancelled();
    }
}

} // namespace lyrio
