#include "media/recentdigests.h"

#include "model/artwork.h"

#include <QList>

#include <mutex>

namespace lyrio {

namespace {

constexpr qsizetype entryLimit = 8;
constexpr qsizetype byteLimit = 16 * 1024 * 1024;

struct Remembered {
    QByteArray bytes; // shared with the caller's copy, not duplicated
    QByteArray digest;
};

class RecentDigests {
public:
    // Entries whose bytes are as long as these; compared outside the lock.
    [[nodiscard]] QList<Remembered> sameSize(qsizetype size)
    {
        const std::lock_guard lock(m_mutex);
        QList<Remembered> found;
        for (const Remembered& entry : m_entries) {
            if (entry.bytes.size() == size)
                found.append(entry);
        }
        return found;
    }

    void remember(const QByteArray& bytes, const QByteArray& digest)
    {
        if (bytes.size() > byteLimit)
            return;
        const std::lock_guard lock(m_mutex);
        m_entries.prepend(Remembered { bytes, digest });
        m_bytes += bytes.size();
        while (m_entries.size() > entryLimit || m_bytes > byteLimit) {
            m_bytes -= m_entries.constLast().bytes.size();
            m_entries.removeLast();
        }
    }

private:
    std::mutex m_mutex;
    QList<Remembered> m_entries; // newest first
    qsizetype m_bytes = 0;
};

RecentDigests& recent()
{
    // Never destroyed: reads on other threads may outlive static objects.
    static auto* instance = new RecentDigests;
    return *instance;
}

} // namespace

QByteArray imageDigest(const QByteArray& bytes)
{
    for (const Remembered& entry : recent().sameSize(bytes.size())) {
        if (entry.bytes == bytes)
            return entry.digest;
    }
    QByteArray digest = sha256Of(bytes);
    recent().remember(bytes, digest);
    return digest;
}

} // namespace lyrio
