/*
 * Imports a chunk of disc tracks in two phases. On the calling thread it awaits one cover per
 * distinct album. A single utility-pool task then tags and imports each track in order, giving one
 * entry per URL.
 */
#include "cdimport/cdtrackimporter.h"

#include "cdimport/coverdownloads.h"
#include "cdimport/disctrackimport.h"
#include "model/playbackerror.h"
#include "platform/backgroundpools.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

namespace lyrio {

namespace {

AlbumID albumOf(const CDTrackMetadata& metadata)
{
    return AlbumID(metadata.artist, metadata.album);
}

} // namespace

CDTrackImporter::CDTrackImporter(ArtworkLibrary& artwork)
    : m_artwork(&artwork)
{
}

QCoro::Task<QList<ChunkEntry>> CDTrackImporter::read(
    QList<QUrl> urls, QUrl root, QHash<QUrl, CDTrackMetadata> disc, CDEncoding encoding)
{
    QHash<AlbumID, QByteArray> covers;
    for (const QUrl& url : urls) {
        const auto metadata = disc.constFind(url);
        // Without an artwork library, or for a URL missing from the disc map, no cover is asked
        // for.
        if (!m_artwork || metadata == disc.cend())
            continue;
        const AlbumID album = albumOf(*metadata);
        // Tracks of one album share a single request.
        if (covers.contains(album))
            continue;
        // Awaited as named values: g++ 12 destroys the temporaries of a
        // co_await expression twice.
        QCoro::Task<QByteArray> asking = CoverDownloads::of(*m_artwork).coverForTags(album);
        const QByteArray cover = co_await asking;
        covers.insert(album, cover);
    }
    // Everything is captured by value, since the lambda reads no member.
    QFuture<QList<ChunkEntry>> work = QtConcurrent::run(&utilityPool(), [=] {
        QList<ChunkEntry> entries;
        for (const QUrl& url : urls) {
            const auto metadata = disc.constFind(url);
            if (metadata == disc.cend()) {
                // A URL without metadata still yields an entry, so entries stay one per URL and in
                // order.
                entries.append(ChunkEntry { std::nullopt, PlaybackError::description(PlaybackError::invalidAudio) });
                continue;
            }
            TrackTags tags = discTrackTags(*metadata);
            // An album without a cover gets an empty QByteArray.
            tags.cover = covers.value(albumOf(*metadata));
            entries.append(importDiscTrack(url, *metadata, encoding, root, tags));
        }
        return entries;
    });
    co_return co_await work;
}

} // namespace lyrio
