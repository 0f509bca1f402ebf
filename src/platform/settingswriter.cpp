#include "platform/settingswriter.h"

namespace lyrio {

SettingsWriter::SettingsWriter(std::function<std::unique_ptr<QSettings>()> open)
    : m_thread([this, open = std::move(open)] { run(open); })
{
}

SettingsWriter::~SettingsWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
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
    m_idle.wait(lock, [this] { return m_pending.isEmpty() && !m_writing; });
}

void SettingsWriter::run(const std::function<std::unique_ptr<QSettings>()>& open)
{
    const std::unique_ptr<QSettings> settings = open();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_pending.isEmpty(); });
        if (m_pending.isEmpty())
            return; // stopping, and nothing is left to write
        const QHash<QString, QVariant> changes = std::exchange(m_pending, {});
        m_writing = true;
        lock.unlock();
        for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
            if (change.value().isValid())
                settings->setValue(change.key(), change.value());
            else
                settings->remove(change.key());
        }
        settings->sync();
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

} // namespace lyrio
