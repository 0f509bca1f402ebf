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

// A hidden name beside the target for its next content.
QByteArray temporaryName(const QFileInfo& target)
{
    return QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate64(), 16));
}

// Creates a fresh temporary name with make (which answers false with errno
// set); an empty name with errno set when none could be made.
template <typename Make> QByteArray makeTemporary(const QFileInfo& target, Make make)
{
    for (int attempt = 0;; ++attempt) {
        QByteArray temporary = temporaryName(target);
        if (make(temporary))
            return temporary;
        if (errno != EEXIST || attempt == 8)
            return {};
    }
}

// Renames the temporary over the target; removes it on failure.
QString renameInto(const QByteArray& temporary, const QString& path)
{
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return systemError(error);
    }
    return {};
}

// A hidden temporary file beside the target, renamed over it when complete.
// Unlike QSaveFile it does not wait for the disk.
QString writeCached(const QString& path, const QByteArray& bytes)
{
    int fd = -1;
    const QByteArray temporary = makeTemporary(QFileInfo(path), [&fd](const QByteArray& name) {
        // 0666 less the umask, as for any new file.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    if (temporary.isEmpty())
        return systemError(errno);
    QFile file;
    const bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
        && file.write(bytes) == bytes.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    if (!written) {
        ::unlink(temporary.constData());
        return writeError;
    }
    return renameInto(temporary, path);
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

QString linkAtomically(const QString& existing, const QString& path)
{
    const QByteArray source = QFile::encodeName(existing);
    // A free name takes the link directly; a taken one is replaced.
    if (::link(source.constData(), QFile::encodeName(path).constData()) == 0)
        return {};
    if (errno != EEXIST)
        return systemError(errno);
    const QByteArray temporary = makeTemporary(
        QFileInfo(path), [&source](const QByteArray& name) { return ::link(source.constData(), name.constData()) == 0; });
    if (temporary.isEmpty())
        return systemError(errno);
    return renameInto(temporary, path);
}

} // namespace lyrio
