#pragma once

#include <QByteArray>
#include <QString>

namespace lyrio {

// The names a copied audio-CD track carries in its own tags, so the file
// says who it is wherever it goes (a copy brought back from the Trash, a
// file given to another player), not only in the hidden sidecar.
struct TrackTags {
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    int track = 0; // 0: not written
    int trackCount = 0; // 0: the number alone
    int disc = 0;
    int discCount = 0;
    int year = 0;
    QByteArray cover; // an image file's bytes (JPEG or PNG); empty: none
};

// Writes `tags` into the file at `path`, by its extension: ID3v2 for MP3,
// AIFF and WAV (WAV also its RIFF INFO tag), MP4 atoms for M4A, Vorbis
// comments and a picture block for FLAC. Replaces what those tags held.
// Returns an empty text on success, else the reason (an unknown extension,
// a file TagLib cannot open or save). Blocking; any thread, one call per
// file at a time.
[[nodiscard]] QString writeTags(const QString& path, const TrackTags& tags);

} // namespace lyrio
