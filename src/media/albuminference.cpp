/*
 * Derives an album name from a file's location. Inside the managed root it comes from the path
 * components; elsewhere it is the name of the containing folder, when inference is allowed.
 */
#include "media/albuminference.h"

#include "media/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace lyrio {

namespace {

bool isGenericFolderName(const QString& name)
{
    static const QSet<QString> names {
        QStringLiteral("downloads"),
        QStringLiteral("desktop"),
        QStringLiteral("documents"),
        QStringLiteral("music"),
        QStringLiteral("tmp"),
        QStringLiteral("unknown artist"),
        QStringLiteral("unknown album"),
    };
    return names.contains(name.toLower());
}

} // namespace

QString inferredAlbum(const QString& filePath, const QStringList& fileComponents,
    const std::optional<QStringList>& rootComponents, bool inferAlbum, const QString& homePath)
{
    if (rootComponents && liesStrictlyInside(fileComponents, *rootComponents))
        return fileComponents.size() >= rootComponents->size() + 3 ? fileComponents.at(rootComponents->size())
                                                                   : QString();
    if (!inferAlbum)
        return {};
    const QString folder = QFileInfo(QDir::cleanPath(filePath)).path();
    const QString name = QFileInfo(folder).fileName();
    // The generic names are matched in lower case, so "Music" and "MUSIC" both count; the root
    // folder, whose name is empty, also gives nothing.
    if (name.isEmpty() || isGenericFolderName(name) || folder == QDir::cleanPath(homePath))
        return {};
    return name;
}

} // namespace lyrio
