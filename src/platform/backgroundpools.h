#pragma once

class QThreadPool;

namespace lyrio {

// Thread pools for background tasks by priority. Work for which the user
// waits ("user-initiated") runs on the normal pool; work the user does not
// wait for ("utility") runs on threads of low scheduling priority, which
// give way to the main thread whenever both want a core.
[[nodiscard]] QThreadPool& userInitiatedPool();
[[nodiscard]] QThreadPool& utilityPool();

// Lowers the calling thread to the utility pool's priority, for threads of
// their own that do utility work. Any thread.
void lowerToUtilityPriority();

} // namespace lyrio
