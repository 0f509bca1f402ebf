/*
 * Turns a local audio file into a Track. A reader is picked by extension, and for Ogg files by the
 * stream's codec; its names are then replaced by those of a CD names sidecar when one parses, and
 * an unknown album is inferred from the file's path. Art comes from the tags, else from an image
 * sidecar or a cover file beside the track, and goes through trackArtwork so identical images are
 * shared. A file with no facts, or without a finite positive duration, yields no track.
 */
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

// Reads at most limit + 1 bytes, so a file that grew after the size check still fails the size
// test below instead of being read whole: with the 64 KiB limit, a file grown to 65,537 bytes
// gives nothing.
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

// Ogg files by the codec of their stream: Vorbis through stb_vorbis,
// Opus and FLAC through TagLib where `formats` takes them.
std::optional<TagFacts> readOggFile(const QString& path, FormatSet formats)
{
    switch (const OggCodec codec = oggCodecOfFile(path)) {
    case OggCodec::vorbis: return readVorbisFacts(path);
    case OggCodec::opus:
    case OggCodec::flac:
        // Opus and Ogg FLAC are read only when the format set includes them; otherwise the file
        // counts as unreadable.
        if (formats == FormatSet::withFlacAndOpus)
            return readOggFacts(path, codec);
        return std::nullopt;
    case OggCodec::none: return std::nullopt;
    }
    Q_UNREACHABLE();
}

std::optional<TagFacts> readFacts(const QString& path, FormatSet formats)
{
    const QString name = QFileInfo(path).fileName();
    if (!Track::isSupported(name, formats))
        return std::nullopt;
    // The Ogg test comes first because Ogg files are routed by the codec inside them, not by their
    // extension.
    if (hasOggExtension(name))
        return readOggFile(path, formats);
    const QString extension = fileExtension(name).toLower();
    if (extension == QLatin1String("flac"))
        return readFlacFacts(path);
    return readTagLibFacts(path, extension);
}

// The track's own image sidecar is tried first, then the six names in order; the first file that
// reads within 64 MiB wins.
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
    // The dot goes with the extension: "Song.mp3" gives "Song", and a name without an extension
    // stays whole.
    return extension.isEmpty() ? name : name.chopped(extension.size() + 1);
}

} // namespace

std::optional<Track> Track::read(const QUrl& url, bool inferAlbum, const QUrl& managedRoot, FormatSet formats)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    std::optional<TagFacts> facts = readFacts(path, formats);
    // Rejects NaN, infinite, zero and negative durations.
    if (!facts || !std::isfinite(facts->duration) || facts->duration <= 0)
        return std::nullopt;

    QString title = facts->title.value_or(fileTitle(url));
    QString artist = facts->artist.value_or(unknownArtist);
    QString album = facts->album.value_or(unknownAlbum);

    // A names sidecar overrides the tag names. Its track number always replaces the tag's; its
    // disc does so only when it is non-zero.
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

    // Inference runs after the sidecar, so it only fills an album that neither the tags nor the
    // sidecar named.
    if (album == unknownAlbum) {
        std::optional<QStringList> root;
        if (managedRoot.isLocalFile())
            root = resolvedPathComponents(managedRoot.toLocalFile());
        const QString inferred = inferredAlbum(path, resolvedPathComponents(path), root, inferAlbum, folders::home());
        if (!inferred.isEmpty())
            album = inferred;
    }

    // Fallback images are looked for only when the tags carried none.
    if (!facts->art)
        facts->art = fallbackArt(url);

    return Track(url, title, artist, album, facts->duration, facts->art ? trackArtwork(*facts->art) : nullptr,
                 std::move(facts->albumFacts));
}

} // namespace lyrio
