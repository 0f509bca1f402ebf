#pragma once

#include "model/track.h"

#include <QList>
#include <QSet>
#include <QUrl>

namespace lyrio {

struct QueueAfterRemoval {
    QList<Track> queue;
    int queueIndex = 0;
};

// The play queue without the removed tracks (by file URL), order kept, and
// the position that makes next() continue with the first surviving entry
// after the old position: the number of survivors before the old position,
// less one when the entry at the old position itself was removed (so the
// result can be −1). A negative old position counts as 0.
[[nodiscard]] QueueAfterRemoval queueAfterRemoval(const QList<Track>& queue, int queueIndex, const QSet<QUrl>& removed);

} // namespace lyrio
