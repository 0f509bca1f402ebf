#pragma once

#include "model/playbackerror.h"

#include <QFile>
#include <QtGlobal>

#include <memory>
#include <vector>

#include <sndfile.h>

namespace lyrio::encoding {

// An uncompressed source file (AIFF, AIFF-C, WAV) read through libsndfile as
// interleaved samples at its own rate and channel count. One thread at a time.
class AudioSource {
public:
    // Throws FileError when the file cannot be opened or is not audio
    // libsndfile reads.
    explicit AudioSource(const QString& path);

    [[nodiscard]] int sampleRate() const { return m_info.samplerate; }
    [[nodiscard]] int channels() const { return m_info.channels; }
    // The stated length.
    [[nodiscard]] qint64 frames() const { return m_info.frames; }

    // Read the next frames (at most `frames`) into `samples`, which holds
    // frames × channels() values; 0 at the end. Integer samples are signed
    // 16-bit, floating-point ones lie in [-1, 1]. Throw FileError when
    // reading fails.
    [[nodiscard]] qint64 read(qint16* samples, qint64 frames);
    [[nodiscard]] qint64 read(float* samples, qint64 frames);

private:
    void checkRead(qint64 wanted, qint64 got) const;

    struct Closer {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };

    QString m_path;
    // Declared before the handle that reads from its descriptor, so it is
    // closed after it.
    QFile m_file;
    SF_INFO m_info{};
    std::unique_ptr<SNDFILE, Closer> m_sndfile;
};

// Reads the whole source in blocks of at most `blockFrames` frames and hands
// each to consume(Sample* interleaved, qint64 frames); the block is reused.
// Throws PlaybackError(invalidAudio) when the source is empty or ends before
// its stated length, and passes on FileError and whatever consume throws.
template <typename Sample, typename Consume>
void streamBlocks(AudioSource& source, qint64 blockFrames, Consume&& consume)
{
    std::vector<Sample> block(size_t(blockFrames) * size_t(source.channels()));
    qint64 done = 0;
    while (done < source.frames()) {
        const qint64 frames = source.read(block.data(), blockFrames);
        if (frames == 0)
            break;
        consume(block.data(), frames);
        done += frames;
    }
    if (done == 0 || done != source.frames())
        throw PlaybackError(PlaybackError::invalidAudio);
}

} // namespace lyrio::encoding
