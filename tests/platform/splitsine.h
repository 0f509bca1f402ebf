#pragma once

#include "platform/ffmpegdecoder.h"
#include "platform/samplegain.h"
#include "testenvironment.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace lyrio::test {

// The split-sine fixtures: six seconds of a 440 Hz sine (stereo, 44.1 kHz)
// cut into split-1, split-2 and split-3 at arbitrary sample positions and
// encoded on their own; played one after another without a gap they give
// back the source.
inline constexpr qsizetype splitSourceFrames = 264600;

inline QString splitFile(int part, const QString& extension)
{
    return fixture(QStringLiteral("split-%1.%2").arg(part).arg(extension));
}

// Every sample of a file as a player gives it at a track gain, interleaved.
inline std::vector<qint16> decodedFile(const QString& path, float gain = 1)
{
    FfmpegDecoder decoder(path);
    std::vector<qint16> all;
    std::vector<float> block;
    std::vector<qint16> rounded;
    while (decoder.decode(block) == FfmpegDecoder::Step::samples) {
        scaleTo16Bit(block, gain, rounded);
        all.insert(all.end(), rounded.begin(), rounded.end());
    }
    return all;
}

inline std::vector<qint16> splitSource() { return decodedFile(fixture(QStringLiteral("split-source.wav"))); }

// The three parts decoded each on its own, one after another: the source
// with the codec's own error, and what gapless playback must give back.
inline std::vector<qint16> splitPartsDecodedAlone(const QString& extension)
{
    std::vector<qint16> all;
    for (int part = 1; part <= 3; ++part) {
        const auto samples = decodedFile(splitFile(part, extension));
        all.insert(all.end(), samples.begin(), samples.end());
    }
    return all;
}

// Where the source was cut, in frames.
inline constexpr qsizetype splitCuts[] = {0, 88211, 175000, splitSourceFrames};

// The largest difference between two sample sequences and where it is (in
// frames of the source, where the sequences start at `firstFrame`), leaving
// out the frames within `edge` of a cut.
struct Deviation {
    int largest = 0;
    qsizetype frame = 0;
};

inline Deviation largestDeviation(std::span<const qint16> played, std::span<const qint16> reference,
                                  qsizetype edge = 0, qsizetype firstFrame = 0,
                                  std::span<const qsizetype> cuts = splitCuts)
{
    Deviation result;
    const size_t count = std::min(played.size(), reference.size());
    for (size_t i = 0; i < count; ++i) {
        const auto frame = firstFrame + qsizetype(i / 2);
        if (std::any_of(cuts.begin(), cuts.end(), [&](qsizetype cut) { return std::abs(frame - cut) < edge; }))
            continue;
        const int difference = std::abs(int(played[i]) - int(reference[i]));
        if (difference > result.largest)
            result = Deviation{difference, frame};
    }
    return result;
}

// What the codecs themselves change when each part is encoded on its own,
// measured on the fixtures (the sine peaks at 11582): WAV nothing. MP3 and
// AAC rebuild the first and last milliseconds of each part poorly, since
// the encoder saw a cut there rather than a continuing wave (FFmpeg's AAC
// encoder is off by up to the full amplitude in the first 20 ms of a file
// that starts loud); further than 46 ms from a cut the MP3 parts stay within
// 6 steps of the source and the AAC parts within 42. A gap, or one sample
// lost or added at a cut, shifts the wave after it by a sample or more:
// about 6 % of the peak (730 steps), far above what is allowed there.
struct SplitFormat {
    const char* extension;
    qsizetype edge;      // frames around each cut left to the codec
    int elsewhere;       // largest difference from the source beyond them
};
inline constexpr SplitFormat splitFormats[] = {{"wav", 0, 0}, {"mp3", 2048, 50}, {"m4a", 2048, 150}};
// Lossless FLAC gives the source back exactly. It is checked by decoding
// alone: what a recording adds to that does not depend on the format.
inline constexpr SplitFormat decodedSplitFormats[] = {{"flac", 0, 0}};

// The same six seconds of sine at 48 kHz, the only rate Opus decodes to,
// cut at other arbitrary positions, each part encoded as Opus (256 kb/s)
// with its encoder's pre-skip and its end given by its last granule.
inline constexpr qsizetype split48Cuts[] = {0, 96011, 190500, 288000};
inline constexpr qsizetype split48SourceFrames = split48Cuts[3];

inline QString split48File(int part)
{
    return fixture(QStringLiteral("split48-%1.opus").arg(part));
}

} // namespace lyrio::test
