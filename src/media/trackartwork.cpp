#include "media/trackartwork.h"

#include "media/recentdigests.h"
#include "platform/atomicwrite.h"
#include "platform/standardfolders.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace lyrio {

namespace {

// Live images by digest. Entries are weak: an image lives only as long as
// some track holds it, and its destructor takes its entry out again.
class Registry {
public:
    [[nodiscard]] ArtworkRef find(const QByteArray& sha256)
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = m_entries.constFind(sha256);
        return entry == m_entries.cend() ? nullptr : entry->lock();
    }

    // The registered image of the same digest if one is alive, else the
    // candidate, which is registered.
    [[nodiscard]] ArtworkRef add(ArtworkRef candidate)
    {
        const std::lock_guard lock(m_mutex);
        std::weak_ptr<const Artwork>& entry = m_entries[candidate->sha256()];
        if (ArtworkRef existing = entry.lock())
            return existing;
        entry = candidate;
        return candidate;
    }

    void forget(const QByteArray& sha256)
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = m_entries.find(sha256);
        // A new image of the same digest may have been registered meanwhile.
        if (entry != m_entries.end() && entry->expired())
            m_entries.erase(entry);
    }

private:
    std::mutex m_mutex;
    QHash<QByteArray, std::weak_ptr<const Artwork>> m_entries;
};

Registry& registry()
{
    // Never destroyed: tracks held by static objects may die after it.
    static auto* instance = new Registry;
    return *instance;
}

class CachedArtwork final : public Artwork {
public:
    // kept: the bytes, when they could not be written to the cache file.
    CachedArtwork(QByteArray sha256, qint64 size, QString path, QByteArray kept)
        : Artwork(std::move(sha256), size)
        , m_path(std::move(path))
        , m_kept(std::move(kept))
    {
    }
    CachedArtwork(const CachedArtwork&) = delete;
    CachedArtwork& operator=(const CachedArtwork&) = delete;
    ~CachedArtwork() override { registry().forget(sha256()); }

    QByteArray bytes() const override
    {
        if (!m_kept.isEmpty())
            return m_kept;
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() != size())
            return {};
        QByteArray bytes = file.readAll();
        return bytes.size() == size() ? bytes : QByteArray();
    }

    QString storedFile() const override { return m_kept.isEmpty() ? m_path : QString(); }

private:
    QString m_path;
    QByteArray m_kept;
};

} // namespace

QString artworkCacheFolder()
{
    return folders::cache() + QStringLiteral("/Artwork");
}

namespace {
QString cacheFileOf(const QByteArray& sha256)
{
    return artworkCacheFolder() + QLatin1Char('/') + QString::fromLatin1(sha256.toHex());
}
} // namespace

ArtworkRef cachedTrackArtwork(const QByteArray& sha256, qint64 size)
{
    if (size <= 0)
        return nullptr;
    if (ArtworkRef existing = registry().find(sha256))
        return existing->size() == size ? existing : nullptr;
    QString path = cacheFileOf(sha256);
    if (QFileInfo(path).size() != size)
        return nullptr;
    return registry().add(std::make_shared<const CachedArtwork>(sha256, size, std::move(path), QByteArray()));
}

ArtworkRef trackArtwork(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    QByteArray sha256 = imageDigest(bytes);
    if (ArtworkRef existing = registry().find(sha256))
        return existing;
    const QString path = cacheFileOf(sha256);
    // The file's name is its content's digest: a file of the right size was
    // written completely before, by this run or an earlier one. (A missing
    // file has size 0, and the bytes are never empty here.)
    const bool stored = QFileInfo(path).size() == bytes.size()
        || writeAtomically(path, bytes, WriteDurability::cached).isEmpty();
    return registry().add(
        std::make_shared<const CachedArtwork>(std::move(sha256), bytes.size(), path, stored ? QByteArray() : bytes));
}

} // namespace lyrio
