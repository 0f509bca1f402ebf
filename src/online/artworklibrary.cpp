/*
 * Keeps the user's custom artwork as PNG files in one folder, with an in-memory hash from target
 * key to image that mirrors them. The constructor fills the hash from the folder. save and remove
 * change the file first and the hash only after that, then emit imagesChanged. choose and apply
 * pass a user-picked file through background normalisation into save. downloadCover asks the
 * catalogue for release IDs and covers, normalises each answer and saves the first usable one.
 */
#include "online/artworklibrary.h"

#include "online/catalog.h"
#include "online/imagenormaliser.h"
#include "online/onlineerror.h"
#include "platform/atomicwrite.h"
#include "platform/backgroundpools.h"
#include "platform/openpanel.h"
#include "platform/standardfolders.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent>

namespace lyrio {

namespace {

// Stored artwork is at most 1200 × 1200 pixels; anything far larger in the
// folder is not ours and is not read into memory.
constexpr qint64 maxArtworkFileSize = 64 * 1024 * 1024;
// How many releases of a search are tried for a cover.
constexpr qsizetype maxCoverCandidates = 5;

// QImageReader lists its MIME types as byte arrays; they are turned into strings for the open
// panel's filter.
QStringList imageMimeTypes()
{
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        types.append(QString::fromLatin1(type));
    return types;
}

} // namespace

ArtworkLibrary::ArtworkLibrary(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    load();
}

QString ArtworkLibrary::defaultFolder()
{
    return folders::genericData() + QStringLiteral("/Lyrio/Artwork");
}

void ArtworkLibrary::load()
{
    // Hidden files are included and taken in name order. Only the exact suffix "png" counts, so
    // "x.PNG" is skipped. The key is everything before the last dot.
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QLatin1String("png"))
            continue;
        const QString key = entry.completeBaseName();
        QFile file(entry.filePath());
        // The size is checked before opening, so an oversized file is never read into memory.
        if (entry.size() <= maxArtworkFileSize && file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError && !bytes.isEmpty()) {
                m_images.insert(key, makeArtwork(bytes));
                continue;
            }
        }
        // A file that is too large, cannot be opened, fails while being read or is empty leaves no
        // entry under its key.
        m_images.remove(key);
    }
}

Catalog& ArtworkLibrary::catalog() const
{
    // Looked up at each use, so a later setCatalog takes effect from the next request on.
    return m_catalog ? *m_catalog : Catalog::shared();
}

QString ArtworkLibrary::fileOf(const Target& target) const
{
    // Plain concatenation is enough: a key is 64 hexadecimal digits and holds no separator.
    return m_folder + QLatin1Char('/') + target.key() + QStringLiteral(".png");
}

ArtworkRef ArtworkLibrary::custom(const Target& target) const
{
    return m_images.value(target.key());
}

ArtworkRef ArtworkLibrary::trackArt(const std::optional<Track>& track, const std::optional<AlbumID>& album) const
{
    if (!track)
        return nullptr;
    if (ArtworkRef art = custom(Target::track(track->url())))
        return art;
    // The album the track is shown under is tried before its tag album. When both give the same
    // ID, the second lookup just repeats the first.
    if (album) {
        if (ArtworkRef art = custom(Target::album(*album)))
            return art;
    }
    if (ArtworkRef art = custom(Target::album(track->albumID())))
        return art;
    return track->art();
}

QCoro::Task<> ArtworkLibrary::choose(Target target)
{
    if (!m_openPanel)
        co_return;
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose Artwork");
    request.prompt = QStringLiteral("Apply");
    request.startFolder = folders::pictures();
    request.mimeTypes = imageMimeTypes();
    request.filterName = QStringLiteral("Images");
    // The panel returns its answer directly. Only the first chosen URL is used, and a non-local
    // one is ignored like a cancel.
    const QList<QUrl> chosen = m_openPanel->run(request);
    if (chosen.isEmpty() || !chosen.first().isLocalFile())
        co_return;
    co_await apply(chosen.first(), target);
}

QCoro::Task<> ArtworkLibrary::apply(QUrl url, Target target)
{
    // Tasks and futures are awaited as named values: g++ 12 destroys the
    // temporaries of a co_await expression twice.
    auto normalising = QtConcurrent::run(&userInitiatedPool(), normaliseImageFile, url.toLocalFile());
    // The file is read and normalised on the user-initiated pool. The coroutine then resumes on
    // the main thread, where save touches the folder and the hash.
    const auto result = co_await normalising;
    if (const auto* problem = std::get_if<ImageProblem>(&result))
        throw imageProblemError(*problem);
    save(std::get<QByteArray>(result), target);
}

void ArtworkLibrary::save(const QByteArray& png, const Target& target)
{
    // An empty message means the write succeeded. On failure the throw comes before the hash
    // changes, so the hash never holds an image whose file was not written.
    const QString failure = writeAtomically(fileOf(target), png);
    if (!failure.isEmpty())
        throw OnlineError(OnlineError::fileWrite, failure);
    m_images.insert(target.key(), makeArtwork(png));
    Q_EMIT imagesChanged();
}

bool ArtworkLibrary::copyArtwork(const Target& from, const Target& to)
{
    const ArtworkRef art = custom(from);
    if (!art || custom(to))
        return false;
    // The bytes are already normalised, so they are written under the new key as they are.
    save(art->bytes(), to);
    return true;
}

void ArtworkLibrary::remove(const Target& target)
{
    QFile file(fileOf(target));
    // A missing file is not an error. The entry is dropped and the signal emitted even when there
    // was nothing to remove.
    if (file.exists() && !file.remove())
        throw OnlineError(OnlineError::fileWrite, file.errorString());
    m_images.remove(target.key());
    Q_EMIT imagesChanged();
}

QCoro::Task<bool> ArtworkLibrary::downloadCover(
    AlbumID album, std::optional<QString> track, std::optional<QString> releaseID, CancellationToken cancel)
{
    const Target target = Target::album(album);
    if (custom(target))
        co_return false;

    QStringList candidates;
    if (releaseID) {
        candidates.append(*releaseID);
    } else {
        auto searching = catalog().releases(album.name(), album.artist(), track, cancel);
        const QList<CatalogRelease> found = co_await searching;
        for (const CatalogRelease& release : found)
            candidates.append(release.id);
        // An empty search fails at once, before any cover is fetched.
        if (candidates.isEmpty())
            throw OnlineError(OnlineError::fileDoesNotExist);
    }

    // With eight releases found, only the first five are tried; with three, all three. Each
    // release with no cover (404) or whose answer is not an image moves on to the next. If every
    // one of them misses, the loop ends and fileDoesNotExist is thrown.
    for (const QString& id : candidates.mid(0, maxCoverCandidates)) {
        QByteArray bytes;
        try {
            auto fetching = catalog().cover(id, cancel);
            bytes = co_await fetching;
        } catch (const OnlineError& error) {
            // Any other fetch failure, including cancellation, ends the whole download.
            if (error.kind() != OnlineError::fileDoesNotExist)
                throw;
            continue;
        }
        auto normalising = QtConcurrent::run(&utilityPool(), normaliseImageBytes, bytes);
        const auto result = co_await normalising;
        // Normalisation does not watch the token, so a cancel that comes during the image work is
        // caught here, before anything is saved.
        if (cancel.isCancelled())
            throw OnlineError(OnlineError::cancelled);
        if (const auto* problem = std::get_if<ImageProblem>(&result)) {
            if (*problem == ImageProblem::notAnImage)
                continue;
            throw imageProblemError(*problem);
        }
        // The user may have set artwork while this one was on its way; theirs wins.
        if (custom(target))
            co_return false;
        save(std::get<QByteArray>(result), target);
        co_return true;
    }
    throw OnlineError(OnlineError::fileDoesNotExist);
}

} // namespace lyrio
