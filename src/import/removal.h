#pragma once

#include "model/track.h"
#include "platform/trash.h"

#include <QList>
#include <QSet>
#include <QUrl>

namespace lyrio {

class Player;

// Takes the tracks out of the library, the play queue (queueIndex adjusted,
// history emptied), the selection and the saved paths, stops playback when
// the current track goes, recounts the unavailable tracks and saves the
// library. With trashCopies, first moves each track's file that lies inside
// the player's managed folder to the Trash and deletes its two sidecars; a
// copy that cannot be moved keeps its track everywhere, and one alert names
// those copies. Files outside the managed folder are never touched.
// Synchronous; main thread only.
void remove(Player& player, const QList<Track>& tracks, bool trashCopies, Trash& trash = Trash::desktop());

// Takes the tracks of these file URLs out of the library, the play queue
// (queueIndex adjusted, history emptied) and the selection, and stops
// playback when the current track goes. The saved paths stay as they are.
void takeOut(Player& player, const QSet<QUrl>& removed);

// Removes one track, leaving its file alone.
void remove(Player& player, const Track& track);

} // namespace lyrio
