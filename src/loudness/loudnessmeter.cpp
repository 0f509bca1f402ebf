#include "loudness/loudnessmeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace lyrio {

namespace {

// libebur128 oversamples below 96 kHz with a 49-tap Hann-windowed sinc in
// four phases; the phase halfway between samples has the largest sum of
// absolute coefficients, 1.8642 (+5.4 dB). Rounded up.
constexpr double interpolationBound = 1.87;
// Frames of real audio fed before a stretch, so that the filter's history
// holds that audio and not the end of the stretch before (it reaches 13
// frames back), and after it, so that the values between its last samples
// are computed too.
constexpr size_t filterReach = 16;
// The stretches skipped or oversampled, in frames.
constexpr size_t segmentFrames = 64;
// Blocks are 400 ms long; the first ends with the fourth 100 ms chunk.
constexpr qint64 chunksPerBlock = 4;

float largestMagnitude(std::span<const float> samples)
{
    float largest = 0;
    for (const float sample : samples)
        largest = std::max(largest, std::abs(sample));
    return largest;
}

} // namespace

struct LoudnessMeter::Meter {
    Meter(PcmFormat format, int mode)
        : state(ebur128_init(unsigned(format.channels), unsigned(format.sampleRate), mode))
    {
        if (!state)
            throw std::bad_alloc();
    }
    ~Meter() { ebur128_destroy(&state); }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    ebur128_state* state;
};

void LoudnessMeter::Release::operator()(Meter* meter) const
{
    delete meter;
}

LoudnessMeter::LoudnessMeter(PcmFormat format, bool truePeak)
    : m_format(format)
    , m_chunkSamples(size_t((format.sampleRate + 5) / 10) * size_t(format.channels))
    , m_loudness(new Meter(format, EBUR128_MODE_I))
{
    // A mono file plays from both speakers: it is as loud as the same
    // signal in both channels of a stereo file.
    if (format.channels == 1)
        ebur128_set_channel(m_loudness->state, 0, EBUR128_DUAL_MONO);
    if (truePeak)
        m_peaks.reset(new Meter(format, EBUR128_MODE_TRUE_PEAK));
    m_pending.reserve(m_chunkSamples);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(std::span<const float> samples)
{
    while (!samples.empty()) {
        if (m_pending.empty() && samples.size() >= m_chunkSamples) {
            measureChunk(samples.first(m_chunkSamples));
            samples = samples.subspan(m_chunkSamples);
            continue;
        }
        const size_t taken = std::min(samples.size(), m_chunkSamples - m_pending.size());
        m_pending.insert(m_pending.end(), samples.begin(), samples.begin() + ptrdiff_t(taken));
        samples = samples.subspan(taken);
        if (m_pending.size() == m_chunkSamples) {
            measureChunk(m_pending);
            m_pending.clear();
        }
    }
}

LoudnessMeasurement LoudnessMeter::finish()
{
    if (!m_pending.empty()) {
        // Too short for a block of its own; it still counts in the blocks
        // that libebur128 would not form either, so only its peaks matter.
        measureChunk(m_pending);
        m_pending.clear();
    }
    double integrated = 0;
    if (ebur128_loudness_global(m_loudness->state, &integrated) == EBUR128_SUCCESS && std::isfinite(integrated))
        m_result.integrated = integrated;
    if (m_peaks)
        m_result.truePeak = std::max(m_truePeak, m_result.samplePeak);
    return std::move(m_result);
}

void LoudnessMeter::measureChunk(std::span<const float> chunk)
{
    const size_t frames = chunk.size() / size_t(m_format.channels);
    ebur128_add_frames_float(m_loudness->state, chunk.data(), frames);
    m_result.samplePeak = std::max(m_result.samplePeak, double(largestMagnitude(chunk)));
    // A whole chunk completes a block; a last partial one does not.
    if (chunk.size() == m_chunkSamples && ++m_chunks >= chunksPerBlock) {
        double momentary = 0;
        const bool measured = ebur128_loudness_momentary(m_loudness->state, &momentary) == EBUR128_SUCCESS;
        m_result.blocks.push_back(measured ? toBlockLoudness(momentary) : silentBlock);
    }
    if (m_peaks)
        measureTruePeak(chunk);
    m_previous.assign(chunk.begin(), chunk.end());
}

void LoudnessMeter::measureTruePeak(std::span<const float> chunk)
{
    const auto channels = size_t(m_format.channels);
    const size_t frames = chunk.size() / channels;
    const auto flush = [&](size_t start, size_t end) {
        const size_t stop = std::min(frames, end + filterReach);
        oversample(chunk.first(start * channels), chunk.subspan(start * channels, (stop - start) * channels));
        // A run that ends too close to the chunk's end for its last values
        // to be computed goes on into the next chunk.
        m_carryRun = end + filterReach > frames;
    };
    std::optional<size_t> runStart;
    size_t runEnd = 0;
    if (std::exchange(m_carryRun, false)) {
        runStart = 0;
        runEnd = std::min(frames, filterReach);
    }
    for (size_t segment = 0; segment < frames; segment += segmentFrames) {
        const size_t segmentEnd = std::min(frames, segment + segmentFrames);
        const auto samples = chunk.subspan(segment * channels, (segmentEnd - segment) * channels);
        if (double(largestMagnitude(samples)) * interpolationBound <= m_truePeak)
            continue;
        if (runStart && segment > runEnd + filterReach) {
            flush(*runStart, runEnd);
            runStart.reset();
        }
        if (!runStart)
            runStart = segment;
        runEnd = segmentEnd;
    }
    if (runStart)
        flush(*runStart, runEnd);
}

void LoudnessMeter::oversample(std::span<const float> before, std::span<const float> run)
{
    const auto channels = size_t(m_format.channels);
    const size_t preRollSamples = filterReach * channels;
    // The pre-roll's own values are computed from whatever history the
    // filter held, and ignored: only the run's are read.
    std::vector<float> preRoll;
    if (before.size() >= preRollSamples) {
        preRoll.assign(before.end() - ptrdiff_t(preRollSamples), before.end());
    } else {
        const size_t fromPrevious = std::min(preRollSamples - before.size(), m_previous.size());
        preRoll.assign(m_previous.end() - ptrdiff_t(fromPrevious), m_previous.end());
        preRoll.insert(preRoll.end(), before.begin(), before.end());
        preRoll.insert(preRoll.begin(), preRollSamples - preRoll.size(), 0.0F);
    }
    ebur128_add_frames_float(m_peaks->state, preRoll.data(), filterReach);
    ebur128_add_frames_float(m_peaks->state, run.data(), run.size() / channels);
    for (unsigned channel = 0; channel < unsigned(channels); ++channel) {
        double peak = 0;
        if (ebur128_prev_true_peak(m_peaks->state, channel, &peak) == EBUR128_SUCCESS)
            m_truePeak = std::max(m_truePeak, peak);
    }
}

} // namespace lyrio
