/*
 * Decodes a file block by block, feeds each block to a LoudnessMeter, checks for cancellation
 * after every decoded block, and returns the meter's result once decoding stops yielding samples.
 */
#include "loudness/loudnessanalysis.h"

#include "loudness/loudnessmeter.h"
#include "platform/cancellation.h"
#include "platform/ffmpegdecoder.h"

namespace lyrio {

LoudnessMeasurement analyseLoudness(const QString& path, AnalysisDepth depth, const CancellationToken& cancellation)
{
    FfmpegDecoder decoder(path);
    LoudnessMeter meter(decoder.format(), depth == AnalysisDepth::full);
    std::vector<float> samples;
    while (decoder.decode(samples) == FfmpegDecoder::Step::samples) {
        cancellation.throwIfCancelled();
        meter.add(samples);
    }
    return meter.finish();
}

} // namespace lyrio
