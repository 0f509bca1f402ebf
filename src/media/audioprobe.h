#pragma once

#include <QString>

#include <optional>

namespace lyrio {

// Whether FFmpeg takes the file as playable audio, as a media framework
// would before loading it: the file opens and holds an audio stream whose
// first packets decode. With a declared duration (seconds, from the file's
// header) its data must also reach nine tenths of it, less half a second,
// so a file cut short is refused. Reads a handful of packets and decodes at most a few; never the
// whole file. Gives up, answering false, after a few seconds. Any thread.
[[nodiscard]] bool isPlayableAudio(const QString& path, std::optional<double> declaredDuration);

} // namespace lyrio
