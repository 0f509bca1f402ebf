#pragma once

#include <QString>

#include <optional>

namespace lyrio {

// The loudness values a file's tags carry. Gains are in dB on the
// ReplayGain 2 scale (the gain that brings the audio to −18 LUFS); peaks are
// linear, full scale 1. Absent where no tag says it or what it says is not
// a number in a sane range.
struct LoudnessTags {
    std::optional<double> trackGain;
    std::optional<double> trackPeak;
    std::optional<double> albumGain;
    std::optional<double> albumPeak;

    friend bool operator==(const LoudnessTags&, const LoudnessTags&) = default;
};

// Reads REPLAYGAIN_TRACK_GAIN/_PEAK and the album ones wherever the format
// keeps them (ID3v2 TXXX of any case, also in WAV and AIFF; Vorbis comments;
// MP4 freeform atoms of any case; an APEv2 tag beside ID3v2 in MP3), then
// R128_TRACK_GAIN/R128_ALBUM_GAIN (Q7.8 relative to −23 LUFS), then ID3v2
// RVA2 frames, each only where the ones before left a value absent.
// iTunNORM is ignored, and so are ReplayGain tags in Opus files, whose
// loudness only R128 gains state. Never throws; an unreadable file has no values. Any
// thread.
[[nodiscard]] LoudnessTags readLoudnessTags(const QString& path);

// Tolerant readers of one tag text: "−6.3 dB", "+1.20 DB", "-6,3", " 0.98 ".
[[nodiscard]] std::optional<double> parseTagGain(const QString& text);
[[nodiscard]] std::optional<double> parseTagPeak(const QString& text);
// R128_*_GAIN: a signed integer in 1/256 dB relative to −23 LUFS, given on
// the ReplayGain scale.
[[nodiscard]] std::optional<double> parseR128Gain(const QString& text);

} // namespace lyrio
