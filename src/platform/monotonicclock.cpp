#include "platform/monotonicclock.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <time.h>

namespace lyrio {

namespace {

// How often a sleep looks at its cancellation token, and re-reads the clock:
// the event loop's timers run on a clock that stops while the computer is
// suspended, so a sleep is made of short timer steps.
constexpr std::chrono::milliseconds pollInterval{50};

class BootClock final : public MonotonicClock {
public:
    Instant now() const override
    {
        timespec time{};
        ::clock_gettime(CLOCK_BOOTTIME, &time);
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    }

    QCoro::Task<bool> sleepUntil(Instant when, CancellationToken cancel) override
    {
        for (;;) {
            if (cancel.isCancelled())
                co_return false;
            const Instant remaining = when - now();
            if (remaining <= Instant::zero())
                co_return true;
            // Round up so a step never ends just short of the deadline.
            const auto step = std::chrono::ceil<std::chrono::milliseconds>(remaining);
            co_await QCoro::sleepFor(std::min(step, pollInterval));
        }
    }
};

} // namespace

MonotonicClock& MonotonicClock::system()
{
    static BootClock clock;
    return clock;
}

} // namespace lyrio
