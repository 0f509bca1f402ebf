/*
 * Takes one stat of a path and packs its file type, size, inode, device and nanosecond
 * modification and change times into a FileIdentity.
 */
#include "platform/fileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace lyrio {

namespace {
constexpr qint64 nanosecondsPerSecond = 1'000'000'000;

qint64 nanoseconds(const timespec& time)
{
    // Seconds times 1e9 plus nanoseconds: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * nanosecondsPerSecond + qint64(time.tv_nsec);
}
} // namespace

bool FileIdentity::isRegularFile() const
{
    return S_ISREG(kind);
}

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint32(status.st_mode & S_IFMT), qint64(status.st_size), nanoseconds(status.st_mtim),
        nanoseconds(status.st_ctim), quint64(status.st_ino), quint64(status.st_dev)};
}

} // namespace lyrio
