/*
 * Drops removed tracks from the queue and keeps the index on the same track. If the current track
 * is removed, the index moves to the survivor before it: in A B C with B playing and B removed,
 * the index becomes 0. If no track survives before it, the index becomes -1.
 */
#include "import/queueafterremoval.h"

namespace lyrio {

QueueAfterRemoval queueAfterRemoval(const QList<Track>& queue, int queueIndex, const QSet<QUrl>& removed)
{
    QueueAfterRemoval result;
    int survivorsBefore = 0;
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const Track& track = queue.at(i);
        if (removed.contains(track.id()))
            continue;
        result.queue.append(track);
        if (i < queueIndex)
            ++survivorsBefore;
    }
    const bool hit = queueIndex >= 0 && queueIndex < queue.size() && removed.contains(queue.at(queueIndex).id());
    result.queueIndex = hit ? survivorsBefore - 1 : survivorsBefore;
    return result;
}

} // namespace lyrio
