#include "platform/backgroundpools.h"

#include <QThread>
#include <QThreadPool>

namespace lyrio {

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
        created->setThreadPriority(QThread::LowPriority);
        return created;
    }();
    return *pool;
}

} // namespace lyrio
