#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lyrio {

// Writes settings to disk on a thread of its own, so that no caller waits
// for a settings file: saving a large library's paths rewrites a file of
// megabytes and waits for the disk. Changes are written in the order they
// come; a key changed again before its turn is written once, with its last
// value. Every write replaces the whole file atomically, so a killed
// process leaves the file as one write or the next left it.
//
// After a write the writer rests for restFactor times as long as the write
// took (at most maxRest) before it writes again, gathering the changes that
// come meanwhile: a small file is written within milliseconds of a change,
// while a file of megabytes changed many times a second (an import into a
// large library saves after every chunk) is rewritten a few times instead
// of every time, and the writer keeps to a tenth of the time. flush() and
// destruction cut the rest short and write everything still pending.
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
    // The bytes of the files written so far, all writes counted.
    [[nodiscard]] qint64 bytesWritten() const;

    static constexpr int restFactor = 9;
    static constexpr std::chrono::milliseconds maxRest{5000};

private:
    void run(const std::function<std::unique_ptr<QSettings>()>& open);

    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_idle;
    QHash<QString, QVariant> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    int m_flushing = 0; // callers waiting in flush()
    qint64 m_bytesWritten = 0;
    std::thread m_thread;
};

} // namespace lyrio
