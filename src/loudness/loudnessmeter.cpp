/*
 * Cuts interleaved float input into 100 ms chunks and buffers only what does not yet fill one.
 * measureChunk takes each chunk: it tracks the sample peak, feeds the optional true-peak filter
 * and keeps a ring of weighted chunk energies from which overlapping 400 ms blocks come. finish
 * measures the peaks of a last partial chunk, gates the collected block energies and moves the
 * result out, so it is the last call.
 */
#include "loudness/loudnessmeter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lyrio {

namespace {

float largestMagnitude(std::span<const float> samples)
{
    float largest = 0;
    for (const float sample : samples)
        largest = std::max(largest, std::abs(sample));
    return largest;
}

} // namespace

LoudnessMeter::LoudnessMeter(PcmFormat format, bool truePeak)
    : m_chunkFrames(size_t((format.sampleRate + 5) / 10))
    , m_chunkSamples(m_chunkFrames * size_t(format.channels))
    , m_weighting(format.channels, format.sampleRate)
{
    if (truePeak)
        m_truePeak.emplace(format.channels, format.sampleRate);
    m_pending.reserve(m_chunkSamples);
}

void LoudnessMeter::add(std::span<const float> samples)
{
    while (!samples.empty()) {
        // With nothing pending, a whole chunk is measured straight from the input, without a copy.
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
        // Too short to complete a block: only its peaks count.
        measureChunk(m_pending);
        m_pending.clear();
    }
    m_result.integrated = gatedLoudness(m_blockEnergies);
    if (m_truePeak)
        m_result.truePeak = std::max(m_truePeak->peak(), m_result.samplePeak);
    return std::move(m_result);
}

void LoudnessMeter::measureChunk(std::span<const float> chunk)
{
    m_result.samplePeak = std::max(m_result.samplePeak, double(largestMagnitude(chunk)));
    if (m_truePeak)
        m_truePeak->add(chunk);
    if (chunk.size() != m_chunkSamples)
        return;
    // A block is 400 ms, the last four chunks; one ends with every chunk
    // from the fourth on.
    m_recentChunks[m_chunks % m_recentChunks.size()] = m_weighting.energy(chunk);
    if (++m_chunks < qint64(m_recentChunks.size()))
        return;
    const double sum = std::accumulate(m_recentChunks.begin(), m_recentChunks.end(), 0.0);
    // Divides the sum of the four chunk energies by the 4 × m_chunkFrames frames they span. One
    // second of audio is ten chunks, which give seven blocks.
    const double energy = sum / double(m_recentChunks.size() * m_chunkFrames);
    m_result.blocks.push_back(toBlockLoudness(loudnessOf(energy)));
    m_blockEnergies.push_back(energy);
}

} // namespace lyrio
