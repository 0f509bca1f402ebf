#include "media/albuminference.h"
#include "media/formatreaders.h"
#include "media/mediastore.h"
#include "media/paths.h"
#include "media/trackartwork.h"
#include "model/cdtrackmetadata.h"
#include "model/track.h"
#include "platform/standardfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace lyrio {

namespace {

// Sidecars and cover files are small; a larger one is not what it claims to
// be and is not read into memory.
constexpr qint64 namesSidecarLimit = 64 * 1024;
constexpr qint64 imageFileLimit = 64 * 1024 * 1024;

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

std::optional<TagFacts> readFacts(const QString& path)
{
    const QString extension = fileExtension(QFileInfo(path).fileName()).toLower();
    if (extension == QLatin1String("ogg") || extension == QLatin1String("oga"))
        return readVorbisFacts(path);
    return readTagLibFacts(path, extension);
}

std::optional<QByteArray> fallbackArt(const QUrl& url)
{
    if (auto sidecar = readSmallFile(MediaStore::sidecar(url).toLocalFile(), imageFileLimit))
        return sidecar;
    const QString folder = QFileInfo(url.toLocalFile()).path() + QLatin1Char('/');
    for (const char* name : { "cover.jpg", "cover.png", "folder.jpg", "folder.png", "front.jpg", "front.png" }) {
        if (auto image = readSmallFile(folder + QLatin1String(name), imageFileLimit))
            return image;
    }
    return std::nullopt;
}

QString fileTitle(const QUrl& url)
{
    const QString name = url.fileName();
    const QString extension = fileExtension(name);
    return extension.isEmpty() ? name : name.chopped(extension.size() + 1);
}

} // namespace

std::optional<Track> Track::read(const QUrl& url, bool inferAlbum, const QUrl& managedRoot)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    std::optional<TagFacts> facts = readFacts(path);
    if (!facts || !std::isfinite(facts->duration) || facts->duration <= 0)
        return std::nullopt;

    QString title = facts->title.value_or(fileTitle(url));
    QString artist = facts->artist.value_or(unknownArtist);
    QString album = facts->album.value_or(unknownAlbum);

    if (const auto sidecar = readSmallFile(MediaStore::metadataSidecar(url).toLocalFile(), namesSidecarLimit)) {
        if (const auto names = CDTrackMetadata::fromJson(*sidecar)) {
            title = names->title;
            artist = names->artist;
            album = names->album;
            const AlbumFacts numbers = names->albumFacts();
            facts->albumFacts.number = numbers.number;
            facts->albumFacts.disc = numbers.disc ? numbers.disc : facts->albumFacts.disc;
        }
    }

    if (album == unknownAlbum) {
        std::optional<QStringList> root;
        if (managedRoot.isLocalFile())
            root = resolvedPathComponents(managedRoot.toLocalFile());
        const QString inferred = inferredAlbum(path, resolvedPathComponents(path), root, inferAlbum, folders::home());
        if (!inferred.isEmpty())
            album = inferred;
    }

    if (!facts->art)
        facts->art = fallbackArt(url);

    return Track(url, title, artist, album, facts->duration, facts->art ? trackArtwork(*facts->art) : nullptr,
                 std::move(facts->albumFacts));
}

} // namespace lyrio
