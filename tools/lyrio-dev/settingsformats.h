#pragma once

#include "model/track.h"

#include <QString>

namespace lyrio::dev {

// The formats an import takes by the "addFlacAndOpus" setting in the
// settings file (INI) at `path`; the standard ones when it is off or absent.
[[nodiscard]] FormatSet formatsOfSettings(const QString& path);

} // namespace lyrio::dev
