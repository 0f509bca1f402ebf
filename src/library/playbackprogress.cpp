/*
 * Stores the position in seconds and signals every set, changed or not.
 */
#include "library/playbackprogress.h"

namespace lyrio {

void PlaybackProgress::setElapsed(double seconds)
{
    m_elapsed = seconds;
    Q_EMIT elapsedChanged();
}

} // namespace lyrio
