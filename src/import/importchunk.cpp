#include "import/importchunk.h"

#include "media/mediastore.h"
#include "platform/backgroundpools.h"
#include "platform/fileerror.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <vector>

namespace lyrio {

namespace {

constexpr qsizetype readsInFlight = 4;

// The chunk's data, shared by its background tasks. Each reader takes the
// next unread position until none is left, so a finished read immediately
// makes room for the next one; every entry is written by one task only.
struct ChunkWork {
    ChunkWork(QList<QUrl> files, bool copyFiles, QUrl managedRoot)
        : urls(std::move(files))
        , copy(copyFiles)
        , root(std::move(managedRoot))
        , entries(std::size_t(urls.size()))
    {
    }

    void readRemaining()
    {
        for (qsizetype i = next++; i < urls.size(); i = next++)
            entries[std::size_t(i)].track = Track::read(urls.at(i), copy, root);
    }

    void copyAll()
    {
        for (ChunkEntry& entry : entries) {
            if (!entry.track)
                continue;
            try {
                entry.track = MediaStore::copy(*entry.track, root, true, std::nullopt);
            } catch (const FileError& error) {
                entry.copyError = error.description();
            }
        }
    }

    const QList<QUrl> urls;
    const bool copy;
    const QUrl root;
    std::vector<ChunkEntry> entries;
    std::atomic<qsizetype> next = 0;
};

} // namespace

QCoro::Task<QList<ChunkEntry>> readImportChunk(QList<QUrl> urls, bool copy, QUrl root)
{
    const auto work = std::make_shared<ChunkWork>(std::move(urls), copy, std::move(root));
    QList<QFuture<void>> readers;
    for (qsizetype i = 0; i < std::min(readsInFlight, work->urls.size()); ++i)
        readers.append(QtConcurrent::run(&utilityPool(), [work] { work->readRemaining(); }));
    for (QFuture<void>& reader : readers)
        co_await reader;
    if (work->copy) {
        // Futures are awaited as named values: g++ 12 destroys temporaries
        // of a co_await expression twice.
        QFuture<void> copying = QtConcurrent::run(&utilityPool(), [work] { work->copyAll(); });
        co_await copying;
    }
    co_return QList<ChunkEntry>(work->entries.cbegin(), work->entries.cend());
}

} // namespace lyrio
