#include "media/paths.h"

#include <QDir>
#include <QFileInfo>

namespace lyrio {

QStringList resolvedPathComponents(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QStringList missing;
    QString resolved;
    for (;;) {
        resolved = QFileInfo(existing).canonicalFilePath();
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
