#pragma once

#include "import/discchunkreader.h"

namespace lyrio {

class ArtworkLibrary;

// The import's reader of audio-CD chunks: each track encoded, measured and
// copied with its names (importDiscTrack), one after another, in one
// background task at utility priority. A track without names in the disc map
// fails as unreadable. Main thread, like the import run.
class CDTrackImporter final : public DiscChunkReader {
public:
    // The copies carry no cover.
    CDTrackImporter() = default;
    // The copies carry their album's cover in their tags: the album's custom
    // artwork in `artwork` once the cover download begun with the import, if
    // any, has ended (CoverDownloads), asked before the chunk's first track
    // is encoded. `artwork` must outlive this reader.
    explicit CDTrackImporter(ArtworkLibrary& artwork);

    [[nodiscard]] QCoro::Task<QList<ChunkEntry>> read(
        QList<QUrl> urls, QUrl root, QHash<QUrl, CDTrackMetadata> disc, CDEncoding encoding) override;

private:
    ArtworkLibrary* m_artwork = nullptr;
};

} // namespace lyrio
