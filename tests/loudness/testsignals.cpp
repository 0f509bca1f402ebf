/*
 * Builds float test signals (sines, seeded pink noise, silence), scales them by decibels, writes
 * them as WAV files, and measures a file's integrated loudness by running ffmpeg's ebur128 filter
 * as a separate meter. sine, pinkNoise and silence each fill two interleaved samples per frame,
 * left then right, at the Signal rate. writeWav builds the whole RIFF file in memory before
 * writing it. referenceLoudness parses the filter's printed metadata from stderr.
 */
#include "testsignals.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace lyrio::test {

namespace {

// Appends the object bytes of value in host byte order; the WAV header and samples below are built
// this way.
template <typename T> void append(QByteArray& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

} // namespace

Signal sine(double frequency, double amplitude, double seconds, double phase)
{
    Signal signal;
    // The frame count is truncated, so 1.5 s at 44100 Hz gives 66150 frames and twice that many
    // samples.
    const auto frames = size_t(seconds * signal.rate);
    signal.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // The phase moves 2π·f/rate per frame; 1 kHz at 44100 Hz is about 0.1425 rad per frame.
        const auto value
            = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / signal.rate + phase));
        signal.samples[2 * i] = value;
        signal.samples[2 * i + 1] = value;
    }
    return signal;
}

Signal pinkNoise(double amplitude, double seconds, unsigned seed)
{
    Signal signal;
    const auto frames = size_t(seconds * signal.rate);
    signal.samples.resize(frames * 2);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> white(-amplitude, amplitude);
    // Paul Kellet's economy filter: within 0.5 dB of −3 dB per octave.
    for (int channel = 0; channel < 2; ++channel) {
        // The filter state resets for each channel, and each channel takes its own run of draws
        // from the one generator. Channel 1 therefore uses later values than channel 0, so the
        // channels differ but the same seed gives the same signal.
        double b0 = 0, b1 = 0, b2 = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double w = white(random);
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            // Three one-pole low-passes plus a direct white term, summed and scaled by 0.25.
            signal.samples[2 * i + size_t(channel)] = float((b0 + b1 + b2 + w * 0.1848) * 0.25);
        }
    }
    return signal;
}

Signal silence(double seconds)
{
    Signal signal;
    signal.samples.assign(size_t(seconds * signal.rate) * 2, 0.0F);
    return signal;
}

Signal scaled(Signal signal, double decibels)
{
    // Decibels become an amplitude factor: −6 dB gives 10^(−0.3) ≈ 0.501.
    const auto gain = float(std::pow(10.0, decibels / 20.0));
    for (float& sample : signal.samples)
        sample *= gain;
    return signal;
}

QString writeWav(const QString& path, const Signal& signal, bool sixteenBit)
{
    const quint16 bits = sixteenBit ? 16 : 32;
    // Two channels × 16 bits / 8 = 4 bytes per frame, or 8 bytes for 32-bit float.
    const quint16 blockAlign = quint16(signal.channels * bits / 8);
    const auto dataBytes = quint32(signal.samples.size() * bits / 8);
    QByteArray bytes("RIFF");
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk header, which is 36 plus the data.
    append(bytes, quint32(36 + dataBytes));
    bytes.append("WAVEfmt ");
    append(bytes, quint32(16));
    // Format code 1 is integer PCM and 3 is IEEE float.
    append(bytes, quint16(sixteenBit ? 1 : 3));
    append(bytes, quint16(signal.channels));
    append(bytes, quint32(signal.rate));
    append(bytes, quint32(signal.rate * blockAlign));
    append(bytes, blockAlign);
    append(bytes, bits);
    bytes.append("data");
    append(bytes, dataBytes);
    for (const float sample : signal.samples) {
        if (sixteenBit)
            append(bytes, qint16(std::clamp(std::lrint(sample * 32768.0), -32768L, 32767L)));
        else
            append(bytes, sample);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

double referenceLoudness(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"),
            path, QStringLiteral("-af"), QStringLiteral("ebur128=metadata=1,ametadata=mode=print:key=lavfi.r128.I"),
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") });
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    const QString output = QString::fromUtf8(ffmpeg.readAllStandardError());
    // The last value printed is the whole file's.
    static const QRegularExpression value(QStringLiteral("lavfi\\.r128\\.I=(-?[0-9.]+|-inf)"));
    double loudness = std::nan("");
    for (auto it = value.globalMatch(output); it.hasNext();)
        loudness = it.next().captured(1).toDouble();
    return loudness;
}

} // namespace lyrio::test
