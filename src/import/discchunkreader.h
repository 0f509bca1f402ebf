#pragma once

#include "import/importchunk.h"
#include "model/cdencoding.h"
#include "model/cdtrackmetadata.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QUrl>

namespace lyrio {

// Reads the chunks of audio-CD jobs: encodes each track, measures the result
// and copies it into the managed folder with its names. The CD import layer,
// which builds on this one, implements it; whoever assembles the Importer
// hands it one.
class DiscChunkReader {
public:
    virtual ~DiscChunkReader() = default;

    // One entry per URL, in order, the tracks processed one after another in
    // the background: the managed copy, or, when anything failed (no names in
    // `disc`, the work folder, the encoding, the measuring, the copy), no
    // track and the reason in copyError. Never fails as a whole. Awaited on
    // the main thread; touches no shared state.
    [[nodiscard]] virtual QCoro::Task<QList<ChunkEntry>> read(
        QList<QUrl> urls, QUrl root, QHash<QUrl, CDTrackMetadata> disc, CDEncoding encoding)
        = 0;
};

} // namespace lyrio
