#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lyrio {

// Writes settings to disk on a thread of its own, so that no caller waits
// for a settings file: saving a large library's paths rewrites a file of
// megabytes and waits for the disk. Changes are written in the order they
// come, each promptly; a key changed again before its turn is written once,
// with its last value. Destruction writes everything still pending.
class SettingsWriter {
public:
    // open makes the QSettings the thread writes through; it runs there.
    explicit SettingsWriter(std::function<std::unique_ptr<QSettings>()> open);
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;
    ~SettingsWriter();

    // An invalid value removes the key.
    void put(const QString& key, const QVariant& value);
    // Returns once everything put so far is on disk.
    void flush();

private:
    void run(const std::function<std::unique_ptr<QSettings>()>& open);

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_idle;
    QHash<QString, QVariant> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace lyrio
