#pragma once

#include "model/cdencoding.h"

#include <QUrl>

namespace lyrio {

// Converts one audio-CD track (an AIFF or WAV file, as the desktop presents
// the mounted disc) into `encoding` and returns the URL of the new file:
// workDir + "Track.aiff", "Track.wav", "Track.m4a", "Track.mp3" or
// "Track.flac".
//
// The caller gives a work folder that exists and belongs to this one track,
// and deletes it once the result is copied. Samples are streamed block by
// block; no file is held in memory whole.
//
// Blocking: call it on a background thread, never on the main thread. Each
// call owns its reader, writer and encoder, so calls may run concurrently.
//
// Throws PlaybackError(invalidAudio) for the encoders' own failures (an
// empty source, one that ends before its stated length, a format the
// encoder refuses, more than two channels for MP3) and FileError when the
// source cannot be opened or read or the output cannot be created or
// written. On failure no output file is left behind.
[[nodiscard]] QUrl encode(CDEncoding encoding, const QUrl& source, const QUrl& workDir);

} // namespace lyrio
