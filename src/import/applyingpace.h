#pragma once

#include <QtGlobal>

namespace lyrio {

// Applying tracks an import read to the library costs the main thread (and
// the window that follows the library) mostly in proportion to the
// library's size rather than to the tracks applied. While the library is
// small, each chunk is applied as it comes; a large library takes the chunks
// read meanwhile together, once 0.04 ms per track it holds have passed
// (two seconds at 50,000 tracks) or 2,000 tracks wait, so that the window
// keeps answering while the library still grows in sight.
[[nodiscard]] bool appliesNow(qsizetype librarySize, qsizetype waiting, qint64 msSinceApplied);

} // namespace lyrio
