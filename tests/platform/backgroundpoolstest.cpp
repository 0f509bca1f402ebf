#include "platform/backgroundpools.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace lyrio;

namespace {

int ownNice()
{
    return ::getpriority(PRIO_PROCESS, ::gettid());
}

std::future<int> niceOfATask(QThreadPool& pool)
{
    auto promise = std::make_shared<std::promise<int>>();
    pool.start([promise] { promise->set_value(ownNice()); });
    return promise->get_future();
}

} // namespace

// Utility work gives way to the main thread: every thread of the utility
// pool runs at a lower priority than the threads that start its tasks, and
// stays so for every task.
TEST(UtilityPool, EveryThreadRunsBelowTheCallersPriority)
{
    const int caller = ownNice();
    std::vector<std::future<int>> runs;
    for (int i = 0; i < 4 * utilityPool().maxThreadCount(); ++i)
        runs.push_back(niceOfATask(utilityPool()));
    for (std::future<int>& run : runs)
        EXPECT_GT(run.get(), caller);
    EXPECT_EQ(ownNice(), caller);
    // The user's pool keeps the caller's priority.
    EXPECT_EQ(niceOfATask(userInitiatedPool()).get(), caller);
}
