#pragma once

#include <QMap>
#include <QString>

namespace lyrio::bench {

// What the scheduler has accounted to each thread of this process so far,
// by thread name (threads of one name summed): the CPU time, exact to the
// nanosecond, and the times it went to sleep of its own accord, each of
// which a wake-up ends. Linux only (/proc/self/task).
struct ThreadClock {
    double cpuSeconds = 0;
    qint64 sleeps = 0;
};
using ThreadClocks = QMap<QString, ThreadClock>;

[[nodiscard]] ThreadClocks threadClocks();
// `later` less `earlier`, name by name; a thread that started in between
// counts from zero.
[[nodiscard]] ThreadClocks elapsedClocks(const ThreadClocks& earlier, const ThreadClocks& later);

} // namespace lyrio::bench
