#pragma once

#include <QString>

#include <optional>

namespace lyrio {

// The playing time of an encoded track in seconds, as its container states
// it (length in sample frames over the sample rate): the audio stream's
// duration, else the file's. None when the file cannot be opened as audio
// or the time is not a finite number above zero. Reads headers only; any
// thread.
[[nodiscard]] std::optional<double> encodedDuration(const QString& path);

} // namespace lyrio
