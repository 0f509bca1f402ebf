#include "threadclocks.h"

#include <QDir>
#include <QFile>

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
        const QString name = QString::fromUtf8(readAll(task + QStringLiteral("comm")).trimmed());
        // The first figure is the time on a CPU in nanoseconds.
        const QByteArray schedstat = readAll(task + QStringLiteral("schedstat"));
        ThreadClock& clock = clocks[name];
        clock.cpuSeconds += double(schedstat.split(' ').value(0).toLongLong()) / 1e9;
        clock.sleeps += statusValue(readAll(task + QStringLiteral("status")), "voluntary_ctxt_switches");
    }
    return clocks;
}

ThreadClocks elapsedClocks(const ThreadClocks& earlier, const ThreadClocks& later)
{
    ThreadClocks elapsed;
    for (auto it = later.begin(); it != later.end(); ++it) {
        const ThreadClock before = earlier.value(it.key());
        elapsed[it.key()] = { it->cpuSeconds - before.cpuSeconds, it->sleeps - before.sleeps };
    }
    return elapsed;
}

} // namespace lyrio::bench
