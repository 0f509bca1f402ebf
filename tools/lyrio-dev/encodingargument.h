#pragma once

#include "model/cdencoding.h"

#include <QString>

namespace lyrio::dev {

// An encoding named on the command line: aiff, wav, m4a, mp3 or flac.
// Throws CommandError for anything else.
[[nodiscard]] CDEncoding parseEncoding(const QString& text);

} // namespace lyrio::dev
