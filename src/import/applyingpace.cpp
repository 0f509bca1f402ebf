#include "import/applyingpace.h"

namespace lyrio {

namespace {
constexpr qsizetype growsByChunkBelow = 2000;
constexpr double msPerTrack = 0.04;
} // namespace

bool appliesNow(qsizetype librarySize, qint64 msSinceApplied)
{
    return librarySize < growsByChunkBelow || double(msSinceApplied) >= msPerTrack * double(librarySize);
}

} // namespace lyrio
