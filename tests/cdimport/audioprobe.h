#pragma once

#include <QByteArray>
#include <QString>

namespace lyrio::test {

// What ffprobe, an independent reader, finds in an audio file's first stream.
struct AudioProbe {
    QString formatName; // "aiff", "wav", "mp3", "mov,mp4,m4a,3gp,3g2,mj2"
    QString majorBrand; // MPEG-4 files only: "M4A " for an audio file
    QString codecName;  // "pcm_s16be", "pcm_s16le", "aac", "mp3"
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0;
    qint64 durationTs = 0; // in the stream's time base
    qint64 packets = 0;
};

// Fails the calling test (and returns an empty probe) when ffprobe cannot
// read the file.
[[nodiscard]] AudioProbe probe(const QString& path);

// The decoded samples as interleaved signed 16-bit little-endian bytes.
[[nodiscard]] QByteArray decodedSamples(const QString& path);

} // namespace lyrio::test
