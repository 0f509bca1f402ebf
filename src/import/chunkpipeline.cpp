#include "import/chunkpipeline.h"

#include "platform/backgroundpools.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QtConcurrent>

#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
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
// finished. What a chunk needs is made when it is first asked for or
// read, so that a job of 50,000 files starts without building it all.
struct ChunkPipeline::Work {
    struct Chunk {
        explicit Chunk(qsizetype files)
            : entries(std::size_t(files))
            , readsLeft(files)
        {
            done.start();
        }
        std::vector<ChunkEntry> entries;
        std::atomic<qsizetype> readsLeft;
        QPromise<void> done;
        bool read = false; // guarded by the mutex
    };

    Work(QList<QUrl> files, bool copyFiles, QUrl managedRoot, FormatSet readFormats, qsizetype size)
        : urls(std::move(files))
        , copy(copyFiles)
        , root(std::move(managedRoot))
        , formats(readFormats)
        , chunkSize(size)
        , chunkCount((urls.size() + size - 1) / size)
        , chunks(std::size_t(chunkCount))
    {
    }

    // The chunk's state, made on first use. With the mutex held.
    Chunk& chunkLocked(qsizetype chunk)
    {
        std::unique_ptr<Chunk>& state = chunks[std::size_t(chunk)];
        if (!state)
            state = std::make_unique<Chunk>(std::min(chunkSize, urls.size() - chunk * chunkSize));
        return *state;
    }
    Chunk& chunkAt(qsizetype chunk)
    {
        const std::lock_guard lock(mutex);
        return chunkLocked(chunk);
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
            Chunk* chunk = nullptr;
            {
                const std::lock_guard lock(mutex);
                if (stopped || nextRead >= limit) {
                    --readers;
                    return;
                }
                i = nextRead++;
                chunk = &chunkLocked(i / chunkSize);
            }
            try {
                chunk->entries[std::size_t(i % chunkSize)] = readChunkFile(urls.at(i), copy, root, formats);
            } catch (...) {
                fail(std::current_exception());
            }
            if (--chunk->readsLeft == 0)
                chunkRead(i / chunkSize);
        }
    }

    // Once anything failed, the files no reader took yet count as read:
    // their chunks finish with the failure, and the run gives the job up.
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
            if (--chunkAt(i / chunkSize).readsLeft == 0)
                chunkRead(i / chunkSize);
        }
    }

    void chunkRead(qsizetype chunk)
    {
        if (!copy)
            return finish(chunk);
        {
            const std::lock_guard lock(mutex);
            chunkLocked(chunk).read = true;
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
            if (next == chunkCount || !chunks[std::size_t(next)] || !chunks[std::size_t(next)]->read) {
                copying = false;
                return;
            }
        }
    }

    void copyChunk(qsizetype chunk)
    {
        Chunk* state = nullptr;
        {
            const std::lock_guard lock(mutex);
            if (failure || stopped)
                return;
            state = &chunkLocked(chunk);
        }
        for (ChunkEntry& entry : state->entries)
            copyChunkFile(entry, root);
    }

    void finish(qsizetype chunk)
    {
        std::exception_ptr failed;
        Chunk* state = nullptr;
        {
            const std::lock_guard lock(mutex);
            failed = failure;
            state = &chunkLocked(chunk);
        }
        if (failed)
            state->done.setException(failed);
        state->done.finish();
    }

    const QList<QUrl> urls;
    const bool copy;
    const QUrl root;
    const FormatSet formats;
    const qsizetype chunkSize;
    const qsizetype chunkCount;

    std::mutex mutex; // guards what follows, and which chunks are made
    std::vector<std::unique_ptr<Chunk>> chunks;
    qsizetype nextRead = 0;
    qsizetype limit = 0; // files before it may be read
    int readers = 0;
    qsizetype nextCopy = 0; // the chunk whose copies come next
    bool copying = false;
    bool stopped = false;
    std::exception_ptr failure;
};

ChunkPipeline::ChunkPipeline(QList<QUrl> files, bool copy, QUrl root, FormatSet formats, qsizetype chunkSize)
    : m_work(std::make_shared<Work>(std::move(files), copy, std::move(root), formats, chunkSize))
{
    if (m_work->chunkCount > 0)
        readOn(0);
}

ChunkPipeline::~ChunkPipeline()
{
    const std::lock_guard lock(m_work->mutex);
    m_work->stopped = true;
}

qsizetype ChunkPipeline::chunkCount() const
{
    return m_work->chunkCount;
}

QList<QUrl> ChunkPipeline::files(qsizetype chunk) const
{
    return m_work->urls.mid(chunk * m_work->chunkSize, m_work->chunkSize);
}

bool ChunkPipeline::ready(qsizetype chunk) const
{
    return m_work->chunkAt(chunk).done.future().isFinished();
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
    Work::Chunk& state = work->chunkAt(chunk);
    QFuture<void> finished = state.done.future();
    co_await finished;
    co_return QList<ChunkEntry>(std::make_move_iterator(state.entries.begin()),
        std::make_move_iterator(state.entries.end()));
}

} // namespace lyrio
