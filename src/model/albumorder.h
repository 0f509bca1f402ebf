#pragma once

#include "model/track.h"

#include <QList>
#include <QString>

namespace lyrio {

// An album's own order: tracks with a track number first, by disc (a track
// without a disc number counts as disc 1), then track number; tracks
// without a number follow. Stable: tracks that tie keep the order they came
// in, so the unnumbered ones stay in the listing's order.
void putInAlbumOrder(QList<Track>& tracks);
[[nodiscard]] bool albumOrderLess(const Track& a, const Track& b);

// Whether an album of these tracks spans several discs: two disc numbers
// differ, or one is above 1.
[[nodiscard]] bool hasSeveralDiscs(const QList<Track>& albumTracks);

// How a number with its disc is written: "disc 2 · 3" on a card, "2·3" where
// a row has the width of an icon for it.
enum class NumberStyle { spelled, compact };

// The number a track shows in its album: "3", or its disc and number when
// the album has several discs and the track knows its disc; empty without a
// track number.
[[nodiscard]] QString trackNumberText(const Track& track, bool severalDiscs,
                                      NumberStyle style = NumberStyle::spelled);

} // namespace lyrio
