/*
 * Encodes 16-bit mono or stereo audio to constant-rate MP3 with LAME. Each block's output is
 * written to the file as it comes, followed by the frames LAME still holds at the flush. The one
 * output buffer is reused throughout.
 */
#include "cdimport/audiosource.h"
#include "cdimport/encoderfiles.h"
#include "cdimport/encoders.h"

#include <lame/lame.h>

namespace lyrio::encoding {

namespace {

constexpr qint64 blockFrames = 8192;
// LAME's worst case for one block: 1.25 × samples per channel + 7,200 bytes.
constexpr int outputCapacity = int(blockFrames + blockFrames / 4 + 7200);
constexpr int bitRate = 192; // kbps

struct Closer {
    void operator()(lame_global_flags* lame) const { lame_close(lame); }
};
using Lame = std::unique_ptr<lame_global_flags, Closer>;

void check(int result)
{
    if (result != 0)
        throw PlaybackError(PlaybackError::invalidAudio);
}

// Constant bit rate and no VBR/info frame; every other choice (quality,
// channel mode, output rate) is LAME's default.
Lame makeEncoder(const AudioSource& source)
{
    Lame lame(lame_init());
    if (!lame)
        throw PlaybackError(PlaybackError::invalidAudio);
    check(lame_set_in_samplerate(lame.get(), source.sampleRate()));
    check(lame_set_num_channels(lame.get(), source.channels()));
    check(lame_set_brate(lame.get(), bitRate));
    check(lame_set_bWriteVbrTag(lame.get(), 0));
    check(lame_init_params(lame.get()));
    return lame;
}

void append(QFile& file, const std::vector<unsigned char>& bytes, int count, const QString& output)
{
    // LAME reports a failure, including an output buffer too small, as a negative count.
    if (count < 0)
        throw PlaybackError(PlaybackError::invalidAudio);
    if (file.write(reinterpret_cast<const char*>(bytes.data()), count) != count)
        throw cannotWrite(output, file.errorString());
}

} // namespace

void encodeMP3(AudioSource& source, const QString& output)
{
    const bool stereo = source.channels() == 2;
    // Anything but one or two channels is refused before the encoder is made.
    if (!stereo && source.channels() != 1)
        throw PlaybackError(PlaybackError::invalidAudio);
    const Lame lame = makeEncoder(source);

    QFile file(output);
    // Unbuffered, so a failed write shows in file.write's count rather than at a later flush or
    // close, which nothing here checks.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw cannotCreate(output, file.errorString());

    std::vector<unsigned char> encoded(outputCapacity);
    streamBlocks<qint16>(source, blockFrames, [&](qint16* samples, qint64 frames) {
        // A mono block is given as both channels; LAME encodes one of them.
        const int bytes = stereo
            ? lame_encode_buffer_interleaved(lame.get(), samples, int(frames), encoded.data(), outputCapacity)
            : lame_encode_buffer(lame.get(), samples, samples, int(frames), encoded.data(), outputCapacity);
        append(file, encoded, bytes, output);
    });
    // LAME may still hold samples from the last blocks; the flush returns them as the final
    // frames, checked like every block.
    append(file, encoded, lame_encode_flush(lame.get(), encoded.data(), outputCapacity), output);
}

} // namespace lyrio::encoding
