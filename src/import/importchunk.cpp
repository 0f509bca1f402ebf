#include "import/importchunk.h"

#include "media/mediastore.h"
#include "platform/backgroundpools.h"
#include "platform/fileerror.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QtConcurrent>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace lyrio {

namespace {

constexpr qsizetype readsInFlight = 4;

// The chunk's data, shared by its background tasks. Each reader takes the
// next unread position until none is left, so a finished read immediately
// makes room for the next one; every entry is written by one task only. The
// last reader to finish makes the copies, so the chunk goes back to the
// main thread once, when all is done.
struct ChunkWork {
    ChunkWork(QList<QUrl> files, bool copyFiles, QUrl managedRoot, FormatSet readFormats)
        : urls(std::move(files))
        , copy(copyFiles)
        , root(std::move(managedRoot))
        , formats(readFormats)
        , entries(std::size_t(urls.size()))
        , readersLeft(std::min(readsInFlight, urls.size()))
    {
        done.start();
        if (readersLeft == 0)
            done.finish();
    }

    void read()
    {
        try {
            for (qsizetype i = next++; i < urls.size(); i = next++) {
                ChunkEntry& entry = entries[std::size_t(i)];
                if (!copy)
                    entry.stamp = trackStamp(urls.at(i).toLocalFile());
                entry.track = Track::read(urls.at(i), copy, root, formats);
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            failure = std::current_exception();
        }
        if (--readersLeft > 0)
            return;
        if (failure)
            done.setException(failure);
        else if (copy)
            copyAll();
        done.finish();
    }

    void copyAll()
    {
        for (ChunkEntry& entry : entries) {
            if (!entry.track)
                continue;
            // A file imported before, or the twin of one, is not copied
            // again: its managed copy is the track.
            if (auto existing = MediaStore::existingCopy(*entry.track, root)) {
                entry.track = std::move(*existing);
                continue;
            }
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
    const FormatSet formats;
    std::vector<ChunkEntry> entries;
    std::atomic<qsizetype> next = 0;
    std::atomic<qsizetype> readersLeft;
    std::mutex failureMutex;
    std::exception_ptr failure;
    QPromise<void> done;
};

} // namespace

QCoro::Task<QList<ChunkEntry>> readImportChunk(QList<QUrl> urls, bool copy, QUrl root, FormatSet formats)
{
    const auto work = std::make_shared<ChunkWork>(std::move(urls), copy, std::move(root), formats);
    QFuture<void> finished = work->done.future();
    // Counted before any starts: finished readers count themselves down.
    const qsizetype readers = work->readersLeft;
    for (qsizetype i = 0; i < readers; ++i)
        static_cast<void>(QtConcurrent::run(&utilityPool(), [work] { work->read(); }));
    // Awaited as a named value: g++ 12 destroys temporaries of a co_await
    // expression twice.
    co_await finished;
    co_return QList<ChunkEntry>(work->entries.cbegin(), work->entries.cend());
}

} // namespace lyrio
