#pragma once

#include "platform/cancellation.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace lyrio {

// A monotonic clock with a cancellable sleep. Its instants are durations
// since an arbitrary origin fixed for the run; they never go back, ignore
// changes of the wall-clock time, and keep advancing while the computer is
// suspended. Main thread only (the sleep is a coroutine on the caller's
// event loop).
class MonotonicClock {
public:
    using Instant = std::chrono::nanoseconds;

    virtual ~MonotonicClock() = default;

    [[nodiscard]] virtual Instant now() const = 0;
    // Suspends until now() reaches `when` and answers true; answers false as
    // soon as it notices that `cancel` was cancelled.
    [[nodiscard]] virtual QCoro::Task<bool> sleepUntil(Instant when, CancellationToken cancel) = 0;

    // The computer's boot-time clock.
    static MonotonicClock& system();
};

} // namespace lyrio
