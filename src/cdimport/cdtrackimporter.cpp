#include "cdimport/cdtrackimporter.h"

#include "cdimport/disctrackimport.h"
#include "model/playbackerror.h"
#include "platform/backgroundpools.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

namespace lyrio {

QCoro::Task<QList<ChunkEntry>> CDTrackImporter::read(
    QList<QUrl> urls, QUrl root, QHash<QUrl, CDTrackMetadata> disc, CDEncoding encoding)
{
    // Awaited as a named value: g++ 12 destroys the temporaries of a
    // co_await expression twice.
    QFuture<QList<ChunkEntry>> work = QtConcurrent::run(&utilityPool(), [=] {
        QList<ChunkEntry> entries;
        for (const QUrl& url : urls) {
            const auto metadata = disc.constFind(url);
            entries.append(metadata == disc.cend()
                               ? ChunkEntry{std::nullopt, PlaybackError::description(PlaybackError::invalidAudio)}
                               : importDiscTrack(url, *metadata, encoding, root, discTrackTags(*metadata)));
        }
        return entries;
    });
    co_return co_await work;
}

} // namespace lyrio
