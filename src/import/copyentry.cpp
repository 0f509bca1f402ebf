#include "import/copyentry.h"

#include "media/mediastore.h"

#include <QDir>
#include <QFileInfo>

namespace lyrio {

namespace {

// The title a read gives a file without one in its tags.
QString titleOfName(const QUrl& url)
{
    const QString name = url.fileName();
    const QString extension = fileExtension(name);
    return extension.isEmpty() ? name : name.chopped(extension.size() + 1);
}

// Whether a read of the copy might find a cover image that the track did
// not get: its own cover sidecar, left by a copy of that name before, or any
// file beside it that is not audio.
bool mayFindCover(const Track& copy)
{
    if (QFileInfo::exists(MediaStore::sidecar(copy.url()).toLocalFile()))
        return true;
    const QStringList names = QDir(folderOf(copy.path())).entryList(QDir::Files | QDir::NoDotAndDotDot);
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) { return !Track::isSupported(name); });
}

bool readsAsImported(const Track& copy, const QUrl& source)
{
    if (copy.title() == titleOfName(source) && titleOfName(copy.url()) != titleOfName(source))
        return false;
    if (MediaStore::component(copy.album()) != copy.album())
        return false;
    if (QFileInfo::exists(MediaStore::metadataSidecar(source).toLocalFile())
        || QFileInfo::exists(MediaStore::metadataSidecar(copy.url()).toLocalFile()))
        return false;
    return copy.art() || !mayFindCover(copy);
}

} // namespace

QString copyFolder(const Track& track, const QUrl& root)
{
    const QString rootPath = QDir::cleanPath(root.toLocalFile()) + QLatin1Char('/');
    if (track.path().startsWith(rootPath))
        return folderOf(track.path());
    return rootPath + MediaStore::component(track.album()) + QLatin1Char('/') + MediaStore::component(track.artist());
}

std::optional<CachedTrack> restoredEntry(const QUrl& url, const QUrl& root)
{
    const auto stamp = trackStamp(url.toLocalFile());
    if (!stamp)
        return std::nullopt;
    auto track = Track::read(url, false, root);
    if (!track)
        return std::nullopt;
    return CachedTrack { std::move(*track), *stamp };
}

std::optional<CachedTrack> copiedEntry(const Track& copy, const QUrl& source, const QUrl& root)
{
    // Stamped before the look at the copy's name and folder, as before a read.
    const auto stamp = trackStamp(copy.path());
    if (!stamp)
        return std::nullopt;
    if (!readsAsImported(copy, source))
        return restoredEntry(copy.url(), root);
    return CachedTrack { copy, *stamp };
}

} // namespace lyrio
