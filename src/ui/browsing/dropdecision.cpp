/*
 * Reads local file URLs from dropped data and sorts a drop into import, artwork replacement or an
 * alert case, judging images by file name alone.
 */
#include "ui/browsing/dropdecision.h"

#include <QMimeData>
#include <QMimeDatabase>

#include <algorithm>

namespace lyrio {

QList<QUrl> droppedFileUrls(const QMimeData* data)
{
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url);
    }
    return files;
}

bool isImageFile(const QUrl& file)
{
    static const QMimeDatabase database;
    // MatchExtension looks only at the name, so the file is never opened.
    const QMimeType type = database.mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    const auto isImage = [](const QString& name) { return name.startsWith(QLatin1String("image/")); };
    const QStringList ancestors = type.allAncestors();
    return isImage(type.name()) || std::any_of(ancestors.cbegin(), ancestors.cend(), isImage);
}

DropAction decideDrop(const QList<QUrl>& files, bool onArtwork)
{
    if (files.isEmpty())
        return DropAction::unreadable;
    if (!onArtwork)
        return DropAction::import;
    // On a cover, one image file becomes the artwork; two files with any image among them give
    // oneImageAtATime; files with no image are imported, as any drop away from a cover is.
    const auto images = std::count_if(files.cbegin(), files.cend(), isImageFile);
    if (images == 0)
        return DropAction::import;
    if (files.size() == 1)
        return DropAction::applyArtwork;
    return DropAction::oneImageAtATime;
}

} // namespace lyrio
