#include "platform/removablemedia.h"

#include "platform/standardfolders.h"

#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace lyrio {

namespace {

// The login name the mount helpers use in their folder names; the
// environment's USER can be missing or stale (su, services), the user
// database cannot.
QString userName()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

QStringList removableMediaFolders()
{
    QStringList folders;
    if (const QString user = userName(); !user.isEmpty() && !user.contains(QLatin1Char('/'))) {
        folders.append(QStringLiteral("/run/media/") + user);
        folders.append(QStringLiteral("/media/") + user);
    }
    folders.append(QStringLiteral("/run/user/") + QString::number(getuid()) + QStringLiteral("/gvfs"));
    return folders;
}

QString firstExistingFolder(const QStringList& candidates, const QString& fallback)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return fallback;
}

QString removableMediaStartFolder()
{
    return firstExistingFolder(removableMediaFolders(), folders::home());
}

} // namespace lyrio
