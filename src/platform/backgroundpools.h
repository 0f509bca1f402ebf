#pragma once

class QThreadPool;

namespace lyrio {

// Thread pools for background tasks by priority. Work for which the user
// waits ("user-initiated") runs on the normal pool; work the user does not
// wait for ("utility") runs on threads of low scheduling priority.
[[nodiscard]] QThreadPool& userInitiatedPool();
[[nodiscard]] QThreadPool& utilityPool();

} // namespace lyrio
