/*
 * The constructor starts a thread that opens its QSettings and runs the loop in run. put merges
 * changes into m_pending under m_mutex and wakes that thread. The thread takes the whole map,
 * writes and syncs it unlocked, then rests before taking the next batch. flush and the destructor
 * cut the rest short through m_flushing and m_stopping, and flush then waits on m_idle.
 */
#include "platform/settingswriter.h"

#include "platform/backgroundpools.h"

#include <QFileInfo>

namespace lyrio {

SettingsWriter::SettingsWriter(std::function<std::unique_ptr<QSettings>()> open)
    : m_thread([this, open = std::move(open)] {
        // Nobody waits for the disk: the main thread goes first.
        lowerToUtilityPriority();
        run(open);
    })
{
}

SettingsWriter::~SettingsWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // The loop returns only once m_pending is empty, so changes put before destruction are still
    // written before join returns.
    m_work.notify_one();
    m_thread.join();
}

void SettingsWriter::put(const QString& key, const QVariant& value)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending.insert(key, value);
    }
    m_work.notify_one();
}

void SettingsWriter::flush()
{
    std::unique_lock lock(m_mutex);
    ++m_flushing;
    m_work.notify_one();
    // Both conditions are needed: m_pending is emptied as soon as a batch is taken, before that
    // batch is on disk.
    m_idle.wait(lock, [this] { return m_pending.isEmpty() && !m_writing; });
    --m_flushing;
}

qint64 SettingsWriter::bytesWritten() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytesWritten;
}

void SettingsWriter::run(const std::function<std::unique_ptr<QSettings>()>& open)
{
    const std::unique_ptr<QSettings> settings = open();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_pending.isEmpty(); });
        if (m_pending.isEmpty())
            return; // stopping, and nothing is left to write
        // Leaves m_pending empty, so puts made during the write gather into the next batch.
        const QHash<QString, QVariant> changes = std::exchange(m_pending, {});
        m_writing = true;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
            if (change.value().isValid())
                settings->setValue(change.key(), change.value());
            else
                settings->remove(change.key());
        }
        settings->sync();
        const auto end = std::chrono::steady_clock::now();
        const qint64 bytes = QFileInfo(settings->fileName()).size();
        lock.lock();
        m_bytesWritten += bytes;
        m_writing = false;
        m_idle.notify_all();
        // Example: a 20 ms write rests 180 ms; a 1 s write would rest 9 s but is capped at 5 s.
        const auto rest = std::min<std::chrono::steady_clock::duration>((end - start) * restFactor, maxRest);
        // Pending changes do not end the rest, so they gather; only stopping or a flush ends it
        // early.
        m_work.wait_until(lock, end + rest, [this] { return m_stopping || m_flushing > 0; });
    }
}

} // namespace lyrio
