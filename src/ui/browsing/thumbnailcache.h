#pragma once

#include "model/artwork.h"
#include "ui/browsing/thumbnailstore.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace lyrio {

// Thumbnails of artwork at the pixel sizes the covers ask for, made off the
// main thread and kept up to a number of bytes, keyed by the artwork's
// digest and the size. Scrolling back finds them at once; memory stays
// bounded whatever the library holds. With a thumbnail store, the
// thumbnails made are kept on disk too, and one found there is read at
// once instead of being decoded again (next start's first frame has its
// covers).
//
// Main thread only; the decoding runs on a pool of its own.
class ThumbnailCache : public QObject {
    Q_OBJECT

public:
    // storeFolder: where the thumbnail store lies; none without one.
    explicit ThumbnailCache(
        qint64 maximumBytes = defaultBytes, const QString& storeFolder = {}, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // Counted in pixel bytes; the heap rounds each image up to a size class
    // and to whole huge pages, so this much pixels keeps the window's memory
    // after a scroll through thousands of large covers near 130 MB.
    static constexpr qint64 defaultBytes = 80LL * 1024 * 1024;

    // The cache the window's views share, with the standard thumbnail store.
    [[nodiscard]] static ThumbnailCache& shared();

    // The thumbnail whose longer side is at most `pixels`, or a null image
    // while it is being made (ready() follows) or when the bytes are not an
    // image. One in the store is read at once.
    [[nodiscard]] QImage thumbnail(const ArtworkRef& art, int pixels);

    // Drops the requests not asked for since the last call, so tiles that
    // scrolled away cost no decoding. Views call it after painting.
    void keepOnlyRecent();

    // Waits for the running decodes (tests and shutdown).
    void waitForDone();

    [[nodiscard]] qint64 cachedBytes() const { return m_cache.totalCost(); }
    // Whether thumbnails asked for are still being made.
    [[nodiscard]] bool busy() const { return !m_pending.isEmpty(); }

    // Decodes `bytes` to at most `pixels` on the longer side with the
    // orientation applied; null when they are not an image. Any thread.
    [[nodiscard]] static QImage decode(const QByteArray& bytes, int pixels);

Q_SIGNALS:
    // A thumbnail asked for has arrived (or turned out impossible).
    void ready();

private:
    struct Key {
        QByteArray digest;
        int pixels;
        friend bool operator==(const Key& a, const Key& b) { return a.pixels == b.pixels && a.digest == b.digest; }
        friend size_t qHash(const Key& key, size_t seed = 0) { return qHashMulti(seed, key.digest, key.pixels); }
    };
    struct Pending {
        std::shared_ptr<std::atomic<bool>> wanted;
        bool recent = true;
    };

    void finished(const Key& key, const QImage& image);
    void releaseFreedMemory();

    void keep(const Key& key, const QImage& image);

    std::unique_ptr<ThumbnailStore> m_store;
    QCache<Key, QImage> m_cache;
    QHash<Key, Pending> m_pending;
    QSet<Key> m_failed;
    QThreadPool m_pool;
    QTimer m_settle;
};

} // namespace lyrio
