#include "platform/atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lyrio {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A hidden temporary file beside the target, renamed over it when complete.
// Unlike QSaveFile it does not wait for the disk.
QString writeCached(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
            + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate64(), 16));
        // 0666 less the umask, as for any new file.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 8))
            return systemError(errno);
    }
    QFile file;
    const bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
        && file.write(bytes) == bytes.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    if (!written) {
        ::unlink(temporary.constData());
        return writeError;
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return systemError(error);
    }
    return {};
}

} // namespace

QString writeAtomically(const QString& path, const QByteArray& bytes, WriteDurability durability)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("The folder of “%1” could not be created.").arg(path);
    if (durability == WriteDurability::cached)
        return writeCached(path, bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace lyrio
