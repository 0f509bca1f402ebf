#include "platform/backgroundpools.h"

#include <QThread>
#include <QThreadPool>

#include <latch>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace lyrio {

namespace {
// The nice value of utility work: a thread at the default 0 gets about three
// times its share of a core.
constexpr int utilityNice = 5;
} // namespace

QThreadPool& userInitiatedPool()
{
    return *QThreadPool::globalInstance();
}

QThreadPool& utilityPool()
{
    // Never destroyed: a pool torn down after main() returns would wait for
    // work that may still use the application's objects.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        // Qt's thread priorities change nothing for ordinary threads on
        // Linux: each of the pool's threads lowers itself once, and the
        // threads stay for the life of the process rather than be made
        // again at normal priority. Every thread takes one of these tasks:
        // none ends before all have started.
        created->setExpiryTimeout(-1);
        const int threads = created->maxThreadCount();
        const auto started = std::make_shared<std::latch>(threads);
        for (int i = 0; i < threads; ++i) {
            created->start([started] {
                lowerToUtilityPriority();
                started->arrive_and_wait();
            });
        }
        started->wait();
        return created;
    }();
    return *pool;
}

void lowerToUtilityPriority()
{
    // On Linux the nice value belongs to the thread.
    static_cast<void>(::setpriority(PRIO_PROCESS, ::gettid(), utilityNice));
}

} // namespace lyrio
