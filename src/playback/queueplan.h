#pragma once

#include "model/track.h"

#include <QList>

#include <functional>
#include <optional>

namespace lyrio {

// The queue decisions of the playback engine, as pure functions of values.

// The first position in `list` of the track with the same id; 0 if none.
[[nodiscard]] int queuePosition(const Track& track, const QList<Track>& list);

// Where next() goes from `index` in a queue of `count` tracks, or nothing at
// the end of the queue. With shuffle and at least two tracks it is any other
// position with equal chance: `random(bound)` draws uniformly from
// 0…bound − 1; a shuffled queue never ends. Otherwise the following position,
// wrapping to 0 only with repeatAll.
[[nodiscard]] std::optional<int> nextPosition(int index, int count, bool shuffle, bool repeatAll,
                                              const std::function<int(int bound)>& random);

// Where previous() goes when it goes back: the last position of `history`
// (which it takes off), else the position before `index`, not below 0.
// Always within a non-empty queue of `count`.
[[nodiscard]] int previousPosition(int index, int count, QList<int>& history);

// previous() restarts the current track instead of going back after this
// many seconds.
inline constexpr double restartThreshold = 3.0;

// A seek target within 0…duration.
[[nodiscard]] double clampedPosition(double seconds, double duration);

} // namespace lyrio
