#include "media/mediastore.h"

#include "media/paths.h"
#include "media/samecontent.h"
#include "platform/atomicwrite.h"
#include "platform/filecopy.h"
#include "platform/fileerror.h"
#include "platform/standardfolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace lyrio::MediaStore {

namespace {

QUrl besideFile(const QUrl& url, const QString& suffix)
{
    const QFileInfo file(url.toLocalFile());
    return QUrl::fromLocalFile(file.path() + QStringLiteral("/.") + file.fileName() + suffix);
}

QString destinationFolder(const Track& track, const QUrl& root, const QStringList& rootComponents)
{
    if (liesStrictlyInside(resolvedPathComponents(track.path()), rootComponents))
        return QFileInfo(track.path()).path();
    return QDir::cleanPath(root.toLocalFile()) + QLatin1Char('/') + component(track.album()) + QLatin1Char('/')
        + component(track.artist());
}

QString baseName(const Track& track, const std::optional<CDTrackMetadata>& discMetadata)
{
    if (discMetadata)
        return QStringLiteral("%1 ").arg(discMetadata->number, 2, 10, QLatin1Char('0')) + discMetadata->title;
    const QString name = track.url().fileName();
    const QString extension = fileExtension(name);
    return extension.isEmpty() ? name : name.chopped(extension.size() + 1);
}

QString candidateName(const QString& base, int n, const QString& extension)
{
    const QString name = n == 1 ? base : base + QStringLiteral(" (%1)").arg(n);
    return extension.isEmpty() ? component(name) : component(name) + QLatin1Char('.') + extension;
}

// Every name of a linked cache file shows the same content, so the file is
// made read-only: an editor then replaces a sidecar rather than changing
// the image of every track that shares it.
bool madeReadOnly(const QFileInfo& file)
{
    constexpr QFileDevice::Permissions writable
        = QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(file.permissions() & writable) || QFile::setPermissions(file.filePath(), file.permissions() & ~writable);
}

// The artwork's cache file already holds the bytes: a second name for it
// costs no copy and no disk space. Where it cannot be linked (another file
// system, the cache file gone or changed) the bytes are written.
QString writeCoverSidecar(const Track& copy)
{
    const Artwork& art = *copy.art();
    const QString path = sidecar(copy.url()).toLocalFile();
    const QFileInfo stored(art.storedFile());
    if (!stored.filePath().isEmpty() && stored.size() == art.size() && madeReadOnly(stored)
        && linkAtomically(stored.filePath(), path).isEmpty())
        return {};
    // Artwork whose cache file vanished answers with no bytes; an empty
    // cover sidecar would hide the image for good. The sidecar waits for
    // the disk no more than the copy beside it does.
    const QByteArray bytes = art.bytes();
    return bytes.isEmpty() ? QStringLiteral("The artwork of “%1” could not be read.").arg(copy.url().fileName())
                           : writeAtomically(path, bytes, WriteDurability::cached);
}

// Writes the sidecars of a fresh copy; on failure removes the copy and its
// names sidecar again, so no half-described copy is left behind.
void writeSidecars(const Track& copy, const std::optional<CDTrackMetadata>& discMetadata)
{
    QString error;
    if (discMetadata)
        error = writeAtomically(metadataSidecar(copy.url()).toLocalFile(), discMetadata->toJson());
    if (error.isEmpty() && copy.art())
        error = writeCoverSidecar(copy);
    if (error.isEmpty())
        return;
    QFile::remove(copy.path());
    QFile::remove(metadataSidecar(copy.url()).toLocalFile());
    throw FileError(FileError::other, error);
}

} // namespace

QUrl root()
{
    return QUrl::fromLocalFile(folders::music() + QStringLiteral("/Lyrio"));
}

bool owns(const QUrl& url, const QUrl& root)
{
    if (!url.isLocalFile() || !root.isLocalFile())
        return false;
    return liesStrictlyInside(resolvedPathComponents(url.toLocalFile()), resolvedPathComponents(root.toLocalFile()));
}

QUrl metadataSidecar(const QUrl& url)
{
    return besideFile(url, QStringLiteral(".lyrio-tags"));
}

QUrl sidecar(const QUrl& url)
{
    return besideFile(url, QStringLiteral(".lyrio-cover"));
}

Track copy(
    const Track& track, const QUrl& root, bool allowDuplicate, const std::optional<CDTrackMetadata>& discMetadata)
{
    if (!root.isLocalFile())
        throw FileError(FileError::other, QStringLiteral("The music folder is not a local folder."));
    const QStringList rootComponents = resolvedPathComponents(root.toLocalFile());
    const QString folder = destinationFolder(track, root, rootComponents);
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        throw FileError::fromErrno(
            error.value(), QStringLiteral("The folder “%1” couldn’t be created").arg(QFileInfo(folder).fileName()));
    if (!liesStrictlyInside(resolvedPathComponents(folder), rootComponents))
        throw FileError(FileError::writeNoPermission,
            QStringLiteral("You don’t have permission to save the file “%1” in the folder “%2”.")
                .arg(track.url().fileName(), QFileInfo(folder).fileName()));

    const QString base = baseName(track, discMetadata);
    const QString extension = fileExtension(track.url().fileName());
    for (int n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + candidateName(base, n, extension);
        if (!allowDuplicate && n == 1 && QFileInfo::exists(candidate))
            return track.relocated(QUrl::fromLocalFile(candidate));
        if (QFileInfo::exists(candidate))
            continue;
        // Another writer may take the name between the test and the copy:
        // the copy never replaces a file, and then the next name is tried.
        if (!copyFileExclusively(track.path(), candidate))
            continue;
        const Track copied = track.relocated(QUrl::fromLocalFile(candidate));
        writeSidecars(copied, discMetadata);
        return copied;
    }
}

std::optional<Track> existingCopy(const Track& track, const QUrl& root)
{
    if (!root.isLocalFile())
        return std::nullopt;
    const QString folder = destinationFolder(track, root, resolvedPathComponents(root.toLocalFile()));
    const QString base = baseName(track, std::nullopt);
    const QString extension = fileExtension(track.url().fileName());
    SameContent sameAsTrack(track.path());
    // The names a copy would try, up to the first free one.
    for (int n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + candidateName(base, n, extension);
        if (!QFileInfo::exists(candidate))
            return std::nullopt;
        if (sameAsTrack.matches(candidate))
            return track.relocated(QUrl::fromLocalFile(candidate));
    }
}

QString component(const QString& text)
{
    QString cleaned = text;
    cleaned.replace(QLatin1Char('/'), QChar(0x2215)).replace(QLatin1Char(':'), QChar(0x2215));
    cleaned = cleaned.trimmed();
    if (cleaned.startsWith(QLatin1Char('.')))
        cleaned.prepend(QLatin1Char('_'));
    if (cleaned.isEmpty())
        return QStringLiteral("Unknown");
    const QByteArray utf8 = cleaned.toUtf8();
    if (utf8.size() <= 200)
        return cleaned;
    const QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).left(8);
    return QString::fromUtf8(utf8.left(175)) + QLatin1Char('-') + QString::fromLatin1(digest.toHex());
}

} // namespace lyrio::MediaStore
