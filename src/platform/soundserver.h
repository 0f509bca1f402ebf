#pragma once

#include <pulse/pulseaudio.h>

namespace lyrio {

// The process's one connection to the sound server (PulseAudio, or
// PipeWire's Pulse service) and the thread that serves it. Made on first
// use and made again after the server went away. Every call on the context
// and its streams, and all that the streams' callbacks share with the
// threads that drive them, happens under the lock; callbacks run on the
// server's thread with the lock held already.
class SoundServer {
public:
    static SoundServer& instance();

    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Holds the lock for its lifetime. Not on the server's thread.
    class Lock {
    public:
        explicit Lock(SoundServer& server);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SoundServer& m_server;
    };

    // The connected context, connecting first if need be; null when no
    // server answers. Under the lock, not on the server's thread.
    [[nodiscard]] pa_context* context();
    // The main loop of the server's thread, for its timers.
    [[nodiscard]] pa_mainloop_api* api() const;
    // Waits for a signal from a callback, releasing the lock meanwhile.
    // Under the lock, not on the server's thread.
    void wait();
    // Wakes a wait(). Under the lock.
    void signal();

private:
    SoundServer();
    ~SoundServer();

    pa_threaded_mainloop* m_loop;
    pa_context* m_context = nullptr;
};

} // namespace lyrio
