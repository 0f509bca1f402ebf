#include "import/chunkpipeline.h"

#include "platform/backgroundpools.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QtConcurrent>

#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace lyrio {

namespace {

constexpr int readsInFlight = 4;
// How many chunks reading may run ahead of the chunk last taken: enough to
// keep the readers busy while the main thread applies a few chunks at once.
constexpr qsizetype chunksAhead = 4;

} // namespace

// Readers take the next unread file until they reach the limit; the last
// read of a chunk hands it to the copies, which run in chunk order on one
// thread at a time; a chunk whose copies are done (or that needs none) is
// finished. Every entry is written by one thread only, before its chunk is
// finished.
struct ChunkPipeline::Work {
    Work(QList<QUrl> files, bool copyFiles, QUrl managedRoot, qsizetype size)
        : urls(std::move(files))
        , copy(copyFiles)
        , root(std::move(managedRoot))
        , chunkSize(size)
        , chunks((urls.size() + size - 1) / size)
        , entries(std::size_t(urls.size()))
        , done(std::size_t(chunks))
        , readsLeft(std::size_t(chunks))
        , readDone(std::size_t(chunks), 0)
    {
        for (qsizetype c = 0; c < chunks; ++c) {
            done[std::size_t(c)].start();
            readsLeft[std::size_t(c)] = std::min(chunkSize, urls.size() - c * chunkSize);
        }
    }

    // Lets reading run to `chunksAhead` chunks past `chunk`; answers how
    // many more readers may start.
    int allow(qsizetype chunk)
    {
        const std::lock_guard lock(mutex);
        limit = std::max(limit, std::min(urls.size(), (chunk + 1 + chunksAhead) * chunkSize));
        const qsizetype unread = limit - nextRead;
        const int more = int(std::min<qsizetype>(readsInFlight - readers, unread));
        readers += std::max(0, more);
        return std::max(0, more);
    }

    void read()
    {
        for (;;) {
            qsizetype i = 0;
            {
                const std::lock_guard lock(mutex);
                if (stopped || nextRead >= limit) {
                    --readers;
                    return;
                }
                i = nextRead++;
            }
            try {
                entries[std::size_t(i)] = readChunkFile(urls.at(i), copy, root);
            } catch (...) {
                fail(std::current_exception());
            }
            if (--readsLeft[std::size_t(i / chunkSize)] == 0)
                chunkRead(i / chunkSize);
        }
    }

    // Once anything failed, the files no reader took yet count as read: their chunks finish with
    // the failure, and the run gives the job up.
    void fail(std::exception_ptr exception)
    {
        qsizetype from = 0;
        {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = std::move(exception);
            from = nextRead;
            nextRead = limit = urls.size();
        }
        for (qsizetype i = from; i < urls.size(); ++i) {
            if (--readsLeft[std::size_t(i / chunkSize)] == 0)
                chunkRead(i / chunkSize);
        }
    }

    void chunkRead(qsizetype chunk)
    {
        if (!copy)
            return finish(chunk);
        {
            const std::lock_guard lock(mutex);
            readDone[std::size_t(chunk)] = 1;
            if (copying || chunk != nextCopy)
                return;
            copying = true;
        }
        for (qsizetype next = chunk;;) {
            try {
                copyChunk(next);
            } catch (...) {
                fail(std::current_exception());
            }
            finish(next);
            const std::lock_guard lock(mutex);
            nextCopy = ++next;
            if (next == chunks || !readDone[std::size_t(next)]) {
                copying = false;
                return;
            }
        }
    }

    void copyChunk(qsizetype chunk)
    {
        {
            const std::lock_guard lock(mutex);
            if (failure || stopped)
                return;
        }
        const qsizetype end = std::min(urls.size(), (chunk + 1) * chunkSize);
        for (qsizetype i = chunk * chunkSize; i < end; ++i)
            copyChunkFile(entries[std::size_t(i)], root);
    }

    void finish(qsizetype chunk)
    {
        std::exception_ptr failed;
        {
            const std::lock_guard lock(mutex);
            failed = failure;
        }
        QPromise<void>& promise = done[std::size_t(chunk)];
        if (failed)
            promise.setException(failed);
        promise.finish();
    }

    const QList<QUrl> urls;
    const bool copy;
    const QUrl root;
    const qsizetype chunkSize;
    const qsizetype chunks;
    std::vector<ChunkEntry> entries;
    std::vector<QPromise<void>> done;
    std::vector<std::atomic<qsizetype>> readsLeft;

    std::mutex mutex; // guards what follows
    qsizetype nextRead = 0;
    qsizetype limit = 0; // files before it may be read
    int readers = 0;
    std::vector<char> readDone; // by chunk, when copying
    qsizetype nextCopy = 0;     // the chunk whose copies come next
    bool copying = false;
    bool stopped = false;
    std::exception_ptr failure;
};

ChunkPipeline::ChunkPipeline(QList<QUrl> files, bool copy, QUrl root, qsizetype chunkSize)
    : m_work(std::make_shared<Work>(std::move(files), copy, std::move(root), chunkSize))
{
    readOn(0);
}

ChunkPipeline::~ChunkPipeline()
{
    const std::lock_guard lock(m_work->mutex);
    m_work->stopped = true;
}

qsizetype ChunkPipeline::chunkCount() const
{
    return m_work->chunks;
}

QList<QUrl> ChunkPipeline::files(qsizetype chunk) const
{
    return m_work->urls.mid(chunk * m_work->chunkSize, m_work->chunkSize);
}

bool ChunkPipeline::ready(qsizetype chunk) const
{
    return m_work->done[std::size_t(chunk)].future().isFinished();
}

void ChunkPipeline::readOn(qsizetype chunk)
{
    for (int more = m_work->allow(chunk); more > 0; --more)
        static_cast<void>(QtConcurrent::run(&utilityPool(), [work = m_work] { work->read(); }));
}

QCoro::Task<QList<ChunkEntry>> ChunkPipeline::take(qsizetype chunk)
{
    // Taking a chunk lets reading run on past it.
    readOn(chunk);
    const std::shared_ptr<Work> work = m_work;
    // Awaited as a named value: g++ 12 destroys temporaries of a co_await
    // expression twice.
    QFuture<void> finished = work->done[std::size_t(chunk)].future();
    co_await finished;
    const qsizetype begin = chunk * work->chunkSize;
    const qsizetype end = std::min(work->urls.size(), begin + work->chunkSize);
    QList<ChunkEntry> entries;
    entries.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i)
        entries.append(std::move(work->entries[std::size_t(i)]));
    co_return entries;
}

} // namespace lyrio
