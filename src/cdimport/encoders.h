#pragma once

#include <QString>

namespace lyrio::encoding {

class AudioSource;

// The encoders behind encode(). Each reads `source` to its end and writes
// `output`; the caller removes the output when one throws.

// 16-bit linear PCM: AIFF (big-endian) when `aiff`, else WAV (little-endian).
void encodePCM(AudioSource& source, const QString& output, bool aiff);
// AAC at 256 kbps in an MPEG-4 audio file, at the source's rate and channels.
void encodeM4A(AudioSource& source, const QString& output);
// MPEG-1/2 Layer III at a constant 192 kbps; one or two channels only.
void encodeMP3(AudioSource& source, const QString& output);
// FLAC at the reference encoder's default compression level, 16 bits, with
// a seek point every ten seconds and room for the tags written afterwards.
void encodeFLAC(AudioSource& source, const QString& output);

} // namespace lyrio::encoding
