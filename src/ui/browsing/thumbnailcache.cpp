#include "ui/browsing/thumbnailcache.h"

#include "platform/freedmemory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace lyrio {

namespace {

// Images the failed set remembers before it starts over.
constexpr qsizetype failedLimit = 4096;
// How long the decoder stays idle before its freed memory goes back.
constexpr int settleMs = 2000;

} // namespace

ThumbnailCache::ThumbnailCache(qint64 maximumBytes, const QString& storeFolder, QObject* parent)
    : QObject(parent)
    , m_store(storeFolder.isEmpty() ? nullptr : std::make_unique<ThumbnailStore>(storeFolder))
    , m_cache(maximumBytes)
{
    // One decoder leaves the other core to the window.
    m_pool.setMaxThreadCount(1);
    // Thumbnails are background work: the window's own drawing comes first.
    m_pool.setThreadPriority(QThread::LowPriority);
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ThumbnailCache::releaseFreedMemory);
}

ThumbnailCache::~ThumbnailCache()
{
    for (Pending& pending : m_pending)
        pending.wanted->store(false);
    m_pool.clear();
    m_pool.waitForDone();
}

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache* cache = new ThumbnailCache(defaultBytes, ThumbnailStore::standardFolder());
    return *cache;
}

QImage ThumbnailCache::thumbnail(const ArtworkRef& art, int pixels)
{
    if (!art || pixels <= 0)
        return {};
    const Key key{art->sha256(), pixels};
    if (const QImage* hit = m_cache.object(key))
        return *hit;
    if (m_failed.contains(key))
        return {};
    if (auto pending = m_pending.find(key); pending != m_pending.end()) {
        pending->recent = true;
        pending->wanted->store(true);
        return {};
    }
    if (m_store) {
        // A fraction of a millisecond: the cover is painted in this frame.
        if (QImage stored = m_store->load(*art, pixels); !stored.isNull()) {
            keep(key, stored);
            return stored;
        }
    }
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    m_pending.insert(key, Pending{wanted, true});
    QPointer<ThumbnailCache> self(this);
    // The destructor waits for the pool: the store outlives the job.
    ThumbnailStore* store = m_store.get();
    // Newer requests first: the tiles on screen now matter more than the
    // ones asked for while scrolling past.
    m_pool.start(
        [self, key, art, pixels, wanted, store] {
            QImage image;
            const bool decoded = wanted->load();
            if (decoded)
                image = decode(art->bytes(), pixels);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key, image, decoded, wanted] {
                    if (!self)
                        return;
                    if (decoded) {
                        self->finished(key, image);
                        return;
                    }
                    // Skipped as stale; a tile that asked again meanwhile
                    // asks once more on its next paint.
                    self->m_pending.remove(key);
                    if (wanted->load())
                        Q_EMIT self->ready();
                },
                Qt::QueuedConnection);
            if (store && !image.isNull())
                store->save(*art, pixels, image);
        },
        1);
    return {};
}

void ThumbnailCache::finished(const Key& key, const QImage& image)
{
    m_pending.remove(key);
    if (image.isNull()) {
        if (m_failed.size() >= failedLimit)
            m_failed.clear();
        m_failed.insert(key);
    } else {
        keep(key, image);
    }
    if (m_pending.isEmpty())
        m_settle.start();
    Q_EMIT ready();
}

void ThumbnailCache::keep(const Key& key, const QImage& image)
{
    m_cache.insert(key, new QImage(image), std::max<qint64>(image.sizeInBytes(), 1));
}

void ThumbnailCache::releaseFreedMemory()
{
    // Thumbnails are made on the decoder's thread, in its own heap, and the
    // ones the cache drops are freed into it; the allocator keeps such memory
    // for reuse, 20 MB or more after a scroll through a large library. Once
    // the decoder has had nothing to do for a while, it hands the memory
    // back, off the main thread. (Not at every pause: memory handed back
    // costs page faults when it is taken again.)
    m_pool.start(returnFreedMemory);
}

void ThumbnailCache::keepOnlyRecent()
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (!it->recent)
            it->wanted->store(false);
        it->recent = false;
    }
}

void ThumbnailCache::waitForDone()
{
    m_pool.waitForDone();
    QCoreApplication::sendPostedEvents();
    // Settles at once what would settle after a while.
    if (m_settle.isActive()) {
        m_settle.stop();
        releaseFreedMemory();
        m_pool.waitForDone();
    }
}

QImage ThumbnailCache::decode(const QByteArray& bytes, int pixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid()) {
        // The reader scales before the orientation turns the image, so the
        // longer side is the longer side either way.
        if (std::max(size.width(), size.height()) > pixels)
            size.scale(pixels, pixels, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (std::max(image.width(), image.height()) > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace lyrio
