#include "model/textorder.h"
#include "model/track.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace lyrio {

namespace {

// Everything below the folder at every depth, hidden items skipped. Only
// regular files count: symbolic links are not followed, as the folder scan
// of a file manager would not.
void addFolder(const QString& folder, FormatSet formats, QSet<QString>& found)
{
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (Track::isSupported(it.fileName(), formats))
            found.insert(QDir::cleanPath(path));
    }
}

} // namespace

QList<QUrl> Track::discover(const QList<QUrl>& urls, FormatSet formats)
{
    QSet<QString> found;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QFileInfo info(path);
        if (info.isDir())
            addFolder(path, formats, found);
        else if (info.exists() && isSupported(info.fileName(), formats))
            found.insert(path);
    }
    QStringList paths(found.cbegin(), found.cend());
    sortPlainText(paths);
    QList<QUrl> result;
    result.reserve(paths.size());
    for (const QString& path : paths)
        result.append(QUrl::fromLocalFile(path));
    return result;
}

} // namespace lyrio
