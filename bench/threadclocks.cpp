#include "threadclocks.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace lyrio::bench {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a "name:\tvalue" line of a status file.
qint64 statusValue(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

ThreadClocks threadClocks()
{
    ThreadClocks clocks;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = tasks + QLatin1Char('/') + tid + QLatin1Char('/');
        ThreadClock& clock = clocks[tid.toLongLong()];
        // Threads that were given no name carry the program's; the main
        // thread is told apart from them.
        clock.name = tid.toLongLong() == getpid() ? QStringLiteral("(main)")
                                                  : QString::fromUtf8(readAll(task + QStringLiteral("comm")).trimmed());
        // The first figure is the time on a CPU in nanoseconds.
        const QByteArray schedstat = readAll(task + QStringLiteral("schedstat"));
        clock.cpuSeconds = double(schedstat.split(' ').value(0).toLongLong()) / 1e9;
        clock.sleeps = statusValue(readAll(task + QStringLiteral("status")), "voluntary_ctxt_switches");
    }
    return clocks;
}

QMap<QString, ThreadClock> usedBetween(const ThreadClocks& earlier, const ThreadClocks& later)
{
    QMap<QString, ThreadClock> used;
    for (auto it = later.begin(); it != later.end(); ++it) {
        const ThreadClock before = earlier.value(it.key());
        ThreadClock& sum = used[it->name];
        sum.name = it->name;
        sum.cpuSeconds += it->cpuSeconds - before.cpuSeconds;
        sum.sleeps += it->sleeps - before.sleeps;
    }
    return used;
}

} // namespace lyrio::bench
