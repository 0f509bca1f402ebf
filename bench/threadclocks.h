#pragma once

#include <QMap>
#include <QString>

namespace lyrio::bench {

// What the scheduler has accounted to a thread of this process so far: the
// CPU time, exact to the nanosecond, and the times it went to sleep of its
// own accord, each of which a wake-up ends. Linux only (/proc/self/task).
struct ThreadClock {
    QString name; // the main thread's is "(main)"
    double cpuSeconds = 0;
    qint64 sleeps = 0;
};
// By thread id.
using ThreadClocks = QMap<qint64, ThreadClock>;

[[nodiscard]] ThreadClocks threadClocks();
// What each thread used from `earlier` to `later`, summed by thread name; a
// thread that started in between counts from zero, one that ended is left
// out.
[[nodiscard]] QMap<QString, ThreadClock> usedBetween(const ThreadClocks& earlier, const ThreadClocks& later);

} // namespace lyrio::bench
