#include "playback/vorbisdecoder.h"

#include "model/playbackerror.h"

namespace lyrio {

// Stands in for the media layer's decoder in builds without it: Ogg Vorbis
// tracks then fail to start as undecodable.
QUrl decodeVorbis(const QUrl&, const CancellationToken&) { throw PlaybackError(PlaybackError::invalidAudio); }

} // namespace lyrio
