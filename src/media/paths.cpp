#include "media/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace lyrio {

namespace {

// The canonical form of an existing path; empty if it does not exist. The
// kernel names what a descriptor refers to in three calls, where the C
// library's realpath reads every component's link on its own.
QString canonicalPath(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    ::close(descriptor);
    const QString resolved = length > 0 && length < ssize_t(sizeof target)
        ? QFile::decodeName(QByteArray(target, qsizetype(length)))
        : QString();
    // Without /proc, or for a file deleted meanwhile, the slow way answers.
    if (!resolved.startsWith(QLatin1Char('/')) || resolved.endsWith(QLatin1String(" (deleted)")))
        return QFileInfo(path).canonicalFilePath();
    return resolved;
}

} // namespace

QStringList resolvedPathComponents(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QStringList missing;
    QString resolved;
    for (;;) {
        resolved = canonicalPath(existing);
        if (!resolved.isEmpty() || existing == QLatin1String("/") || existing.isEmpty())
            break;
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QStringList components = resolved.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    components.append(missing);
    return components;
}

bool liesStrictlyInside(const QStringList& fileComponents, const QStringList& folderComponents)
{
    return folderComponents.size() < fileComponents.size()
        && std::equal(folderComponents.cbegin(), folderComponents.cend(), fileComponents.cbegin());
}

} // namespace lyrio
