#include "import/importchunk.h"

#include "import/copyentry.h"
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
                if (copy) {
                    entry.track = Track::read(urls.at(i), true, root, formats);
                } else {
                    // Without a copy the files are the library's own: a
                    // restore reads every format it may hold.
                    entry.cached = restoredEntry(urls.at(i), root);
                    entry.track = entry.cached ? entry.cached->track : Track::read(urls.at(i), false, root);
                }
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
            const Track source = *entry.track;
            // A file imported before, or the twin of one, is not copied
            // again: its managed copy is the track. Its sidecars may not be
            // the ones this copy would have got: it is read as it lies.
            if (auto existing = MediaStore::existingCopy(source, root)) {
                entry.track = std::move(*existing);
                entry.cached = restoredEntry(entry.track->url(), root);
                continue;
            }
            const QString folder = copyFolder(source, root);
            const auto before = fileIdentity(folder);
            try {
                entry.track = MediaStore::copy(source, root, true, std::nullopt);
                entry.cached = copiedEntry(*entry.track, source.url(), root);
            } catch (const FileError& error) {
                entry.copyError = error.description();
            }
            const bool stamped = entry.cached && folderOf(entry.cached->track.path()) == folder;
            const auto after = stamped ? std::optional(entry.cached->stamp.folder) : fileIdentity(folder);
            if (before && after && *before != *after)
                entry.step = FolderStep { folder, *before, *after };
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
