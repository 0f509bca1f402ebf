#include "cdimport/coverdownloads.h"

#include "online/artworklibrary.h"

namespace lyrio {

namespace {

QCoro::Task<> downloadQuietly(ArtworkLibrary& artwork, AlbumID album, std::optional<QString> releaseID)
{
    try {
        // Awaited as a named value: g++ 12 destroys the temporaries of a
        // co_await expression twice.
        QCoro::Task<bool> download = artwork.downloadCover(album, std::nullopt, releaseID);
        co_await download;
    } catch (const std::exception&) {
    }
}

} // namespace

CoverDownloads::CoverDownloads(ArtworkLibrary& artwork)
    : QObject(&artwork)
    , m_artwork(artwork)
{
}

CoverDownloads& CoverDownloads::of(ArtworkLibrary& artwork)
{
    if (auto* downloads = artwork.findChild<CoverDownloads*>(QString(), Qt::FindDirectChildrenOnly))
        return *downloads;
    return *new CoverDownloads(artwork);
}

void CoverDownloads::begin(const AlbumID& album, const std::optional<QString>& releaseID)
{
    m_downloads.insert(album, std::make_shared<QCoro::Task<>>(downloadQuietly(m_artwork, album, releaseID)));
}

QCoro::Task<QByteArray> CoverDownloads::coverForTags(AlbumID album)
{
    // Held here, the download stays while this waits, should another one
    // for the album begin meanwhile.
    if (const std::shared_ptr<QCoro::Task<>> download = m_downloads.value(album))
        co_await *download;
    const ArtworkRef cover = m_artwork.custom(ArtworkLibrary::Target::album(album));
    co_return cover ? cover->bytes() : QByteArray();
}

} // namespace lyrio
