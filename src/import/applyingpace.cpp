/*
 * Decides whether tracks waiting from an import are applied to the library now.
 */
#include "import/applyingpace.h"

namespace lyrio {

namespace {
constexpr qsizetype growsByChunkBelow = 2000;
constexpr qsizetype mostWaiting = 2000;
constexpr double msPerTrack = 0.04;
} // namespace

bool appliesNow(qsizetype librarySize, qsizetype waiting, qint64 msSinceApplied)
{
    // Any one condition is enough: at 5000 tracks, with 100 waiting, 150 ms is below the 200 ms
    // needed.
    return librarySize < growsByChunkBelow || waiting >= mostWaiting
        || double(msSinceApplied) >= msPerTrack * double(librarySize);
}

} // namespace lyrio
