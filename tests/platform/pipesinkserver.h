#pragma once

// A sound server of a test's own whose one sink writes every frame it plays
// into a fifo: what was heard, sample for sample. Start it before anything
// in the process connects to a sound server.
#include "waitfor.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace lyrio::test {

// Frames of digital silence that separate two recorded tracks.
inline constexpr qsizetype separation = 4410;

// A sound server of its own with one pipe sink paced by the system clock,
// and a reader that keeps everything the sink writes.
class PipeSinkServer {
public:
    PipeSinkServer()
    {
        const QString dir = m_runtime.path();
        fifo = dir + QStringLiteral("/sink.fifo");
        QProcess::execute(QStringLiteral("mkfifo"), { fifo });
        // The sound server connection goes to the server these name; set
        // before its first use in this process.
        qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
        qputenv("PULSE_RUNTIME_PATH", (dir + QStringLiteral("/pulse")).toUtf8());
        qunsetenv("PULSE_SINK");
        qunsetenv("PULSE_SERVER");
        m_reader = std::thread([this] {
            std::ifstream in(fifo.toStdString(), std::ios::binary);
            std::vector<char> buffer(4096);
            while (!m_stop && in.read(buffer.data(), qsizetype(buffer.size())).gcount() > 0) {
                std::lock_guard lock(m_mutex);
                m_bytes.append(buffer.data(), qsizetype(in.gcount()));
            }
        });
        started = QProcess::execute(QStringLiteral("pulseaudio"),
                      { QStringLiteral("-n"), QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                          QStringLiteral("module-native-protocol-unix auth-anonymous=1"), QStringLiteral("-L"),
                          QStringLiteral("module-pipe-sink file=%1 sink_name=pipe format=s16le rate=44100 channels=2 "
                                         "use_system_clock_for_timing=yes")
                              .arg(fifo) })
            == 0;
        started = started
            && waitFor([] { return QProcess::execute(QStringLiteral("pactl"), { QStringLiteral("info") }) == 0; });
    }
    ~PipeSinkServer()
    {
        QProcess::execute(QStringLiteral("pulseaudio"), { QStringLiteral("--kill") });
        m_stop = true;
        // Wakes a reader still waiting for a writer; without a reader the
        // open fails at once instead of waiting for one.
        const int wake = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (wake >= 0)
            ::close(wake);
        m_reader.join();
    }

    // Interleaved 16-bit samples recorded since the last take.
    std::vector<qint16> take()
    {
        std::lock_guard lock(m_mutex);
        const auto* samples = reinterpret_cast<const qint16*>(m_bytes.constData());
        std::vector<qint16> taken(samples, samples + m_bytes.size() / 4 * 2);
        m_bytes.remove(0, m_bytes.size() / 4 * 4);
        return taken;
    }

    bool started = false;
    QString fifo;

private:
    QTemporaryDir m_runtime;
    std::mutex m_mutex;
    QByteArray m_bytes;
    std::atomic<bool> m_stop = false;
    std::thread m_reader;
};

// A test suite's own pipe-sink server on top of the fixture `Base`: started
// before the suite's first test where the test sound server is in use
// (scripts/with-test-audio.sh), absent elsewhere.
template <typename Base> class WithPipeSink : public Base {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsSet("LYRIO_TEST_AUDIO"))
            server = new PipeSinkServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static inline PipeSinkServer* server = nullptr;
};

// The stretches of sound in a recording, split where digital silence lasts.
inline std::vector<std::vector<qint16>> soundingStretches(const std::vector<qint16>& samples)
{
    std::vector<std::vector<qint16>> stretches;
    qsizetype start = -1;
    qsizetype lastSound = -1;
    const auto frames = qsizetype(samples.size() / 2);
    const auto close = [&] {
        if (start >= 0)
            stretches.emplace_back(samples.begin() + start * 2, samples.begin() + (lastSound + 1) * 2);
        start = -1;
    };
    for (qsizetype frame = 0; frame < frames; ++frame) {
        if (samples[size_t(frame * 2)] == 0 && samples[size_t(frame * 2 + 1)] == 0) {
            if (start >= 0 && frame - lastSound > separation)
                close();
            continue;
        }
        if (start < 0)
            start = frame;
        lastSound = frame;
    }
    close();
    return stretches;
}

} // namespace lyrio::test
