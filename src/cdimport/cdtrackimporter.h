#pragma once

#include "import/discchunkreader.h"

namespace lyrio {

// The import's reader of audio-CD chunks: each track encoded, measured and
// copied with its names (importDiscTrack), one after another, in one
// background task at utility priority. A track without names in the disc map
// fails as unreadable. Stateless; main thread, like the import run.
class CDTrackImporter final : public DiscChunkReader {
public:
    [[nodiscard]] QCoro::Task<QList<ChunkEntry>> read(
        QList<QUrl> urls, QUrl root, QHash<QUrl, CDTrackMetadata> disc, CDEncoding encoding) override;
};

} // namespace lyrio
