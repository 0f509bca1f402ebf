#pragma once

#include "import/importchunk.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include <memory>

namespace lyrio {

// The files of one import job read on the utility pool (and, when copying,
// copied into the managed folder), chunk by chunk, ahead of the run that
// applies them: while the main thread applies one chunk, the next ones are
// read and copied. At most four reads run at once, and reading keeps at
// most a few chunks ahead of the chunk last taken. The copies are made one
// after another in file order, each chunk's after the chunk before it, so
// names and duplicates come out as if each chunk were read and copied only
// after the one before it. What a chunk's entries hold is what
// readImportChunk answers. Made, asked and destroyed on the main thread;
// the background work owns what it uses, and stops taking files once the
// pipeline is gone.
class ChunkPipeline {
public:
    ChunkPipeline(QList<QUrl> files, bool copy, QUrl root, FormatSet formats, qsizetype chunkSize);
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;
    ~ChunkPipeline();

    [[nodiscard]] qsizetype chunkCount() const;
    // The files of a chunk, in order.
    [[nodiscard]] QList<QUrl> files(qsizetype chunk) const;
    // Whether take() of the chunk answers without waiting.
    [[nodiscard]] bool ready(qsizetype chunk) const;
    // The entries of a chunk, in the order of its files. Chunks are taken in
    // order, each once. Rethrows what made a read fail (exhaustion only).
    [[nodiscard]] QCoro::Task<QList<ChunkEntry>> take(qsizetype chunk);

    struct Work;

private:
    // Starts what readers may start, reading up to a few chunks past `chunk`.
    void readOn(qsizetype chunk);

    std::shared_ptr<Work> m_work;
};

} // namespace lyrio
