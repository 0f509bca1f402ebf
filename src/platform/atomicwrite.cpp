#include "platform/atomicwrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace lyrio {

QString writeAtomically(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("The folder of “%1” could not be created.").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace lyrio
