/*
 * Turns command-line arguments into cleaned, absolute file URLs, taking file URLs as they are and
 * resolving other non-empty arguments against the working directory, then hands each URL to the
 * Player in a separate add call.
 */
#include "ui/shell/openedfiles.h"

#include "library/player.h"

#include <QDir>

namespace lyrio {

QList<QUrl> openedFileUrls(const QStringList& arguments, const QString& workingDirectory)
{
    QList<QUrl> urls;
    const QDir base(workingDirectory);
    for (const QString& argument : arguments) {
        const QUrl asUrl(argument);
        if (asUrl.isLocalFile())
            urls.append(QUrl::fromLocalFile(QDir::cleanPath(asUrl.toLocalFile())));
        else if (!argument.isEmpty())
            urls.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return urls;
}

void addOpenedFiles(Player& player, const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        player.add({url}, false, false);
}

} // namespace lyrio
