#pragma once

#include "media/oggcodec.h"
#include "media/tagfacts.h"

#include <QString>

#include <optional>

namespace lyrio {

// The tags of an MP3, M4A, WAV or AIFF file through TagLib: the format's
// standard title, artist and album fields (the values of a multi-valued
// ID3v2 frame joined with ", "), the album artist, disc and track numbers,
// year and compilation flag of its generic properties (the first tag that
// has each: ID3v2, then APE, then ID3v1), its first attached picture and the
// duration of its audio. Nothing when TagLib does not take the file, when
// an MP3 holds no frame a decoder takes, when an MP4's samples are not all
// in the file, or when neither TagLib nor the player's decoder finds audio
// in it. An MP3's duration is that of its frames present; for the others,
// TagLib's, or the decoder's where TagLib finds no audio properties. The
// extension, in lower case, picks the format. Any thread.
[[nodiscard]] std::optional<TagFacts> readTagLibFacts(const QString& path, const QString& extension);

// The duration and comments of an Ogg Vorbis file through stb_vorbis;
// nothing when the decoder cannot open it. Any thread.
[[nodiscard]] std::optional<TagFacts> readVorbisFacts(const QString& path);

// The tags of a FLAC file through TagLib: its Vorbis comments, read by the
// rules of Ogg Vorbis comments; its first PICTURE block, else the first
// picture in its comments; the duration of the frames present
// (playableFlacSeconds). Nothing when TagLib does not take the file or no
// frame follows its metadata. Any thread.
[[nodiscard]] std::optional<TagFacts> readFlacFacts(const QString& path);

// The tags of an Ogg file holding Opus or FLAC (`codec`) through TagLib:
// comments and pictures as for FLAC files; the duration from the last
// page's granule position: for Opus less the pre-skip, at 48 kHz; for FLAC
// at the stream's rate. Nothing when TagLib does not take the file or its
// pages end before any audio. Any thread.
[[nodiscard]] std::optional<TagFacts> readOggFacts(const QString& path, OggCodec codec);

} // namespace lyrio
