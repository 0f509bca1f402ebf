#pragma once

#include "model/track.h"

#include <QList>

namespace lyrio {

// The playback engine's operations on the Player. Implemented by the
// playback layer and installed into the Player by whoever assembles them;
// the Player forwards its playback operations here. Main thread.
class PlaybackControl {
public:
    virtual ~PlaybackControl() = default;

    // Sets or clears the selection the Play command starts.
    virtual void select(const Track& track, const QList<Track>& list) = 0;
    // Makes `list` the queue and starts `track`.
    virtual void play(const Track& track, const QList<Track>& list) = 0;
    // The open action: pause/resume the current track, else play it.
    virtual void activateTrack(const Track& track, const QList<Track>& list) = 0;
    // The Play/Pause command.
    virtual void toggle() = 0;
    // Pauses or resumes the current track if it has a platform player.
    virtual void toggleCurrentTrack() = 0;
    // Seconds, clamped to the track.
    virtual void seek(double seconds) = 0;
    // Copies the platform player's position into the progress.
    virtual void tick() = 0;
    virtual void previous() = 0;
    virtual void next() = 0;
};

} // namespace lyrio
