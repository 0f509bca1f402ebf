#pragma once

#include <QByteArray>
#include <QString>

namespace lyrio {

class Track;

// The codec of an Ogg file's first logical stream, told by the first packet
// on its first page: Vorbis ("\x01vorbis"), Opus ("OpusHead") or FLAC
// ("\x7FFLAC"); `none` for anything else, a file that is not Ogg, or one
// that cannot be read.
enum class OggCodec { none, vorbis, opus, flac };

// From the first bytes of a file (a page header holds at most 282 bytes
// before its first packet; fewer may do).
[[nodiscard]] OggCodec oggCodec(const QByteArray& start);
// Reads the start of the file. Any thread.
[[nodiscard]] OggCodec oggCodecOfFile(const QString& path);

// Whether a track is Ogg Vorbis, which the player does not read and which is
// decoded to a temporary file before it plays: an Ogg file (hasOggExtension)
// whose stream is Vorbis; one whose stream cannot be told, by its extension
// (Track::isVorbis), so that its decoding reports what is wrong. Reads the
// start of Ogg files only. Any thread.
[[nodiscard]] bool isOggVorbis(const Track& track);

// Whether a file name's extension (any case) is one an Ogg file carries:
// ogg, oga, opus.
[[nodiscard]] bool hasOggExtension(const QString& fileName);

} // namespace lyrio
