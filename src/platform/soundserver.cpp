/*
 * Owns the single threaded main loop and the connection context to the sound server. The loop's
 * thread starts when the object is built and stops when it is destroyed. context() makes the
 * context lazily and blocks in wait() until the context's state callback signals that it is ready
 * or has failed. Lock brackets each caller's work with the loop's lock, and wait() and signal()
 * pair the caller's thread with the server's thread.
 */
#include "platform/soundserver.h"

#include <QCoreApplication>

namespace lyrio {

SoundServer& SoundServer::instance()
{
    // A function-local static: built on the first call and destroyed at process exit, which is
    // when the destructor stops the loop thread.
    static SoundServer server;
    return server;
}

SoundServer::SoundServer()
    : m_loop(pa_threaded_mainloop_new())
{
    pa_threaded_mainloop_start(m_loop);
}

SoundServer::~SoundServer()
{
    // The context is torn down under the lock and before the thread stops, because its callbacks
    // run on that thread.
    pa_threaded_mainloop_lock(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

SoundServer::Lock::Lock(SoundServer& server)
    : m_server(server)
{
    pa_threaded_mainloop_lock(m_server.m_loop);
}

SoundServer::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(m_server.m_loop);
}

pa_context* SoundServer::context()
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return m_context;
    if (m_context) {
        // The server went away: a new connection may find it back.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_proplist* properties = pa_proplist_new();
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name.constData());
    pa_context* context = pa_context_new_with_proplist(api(), name.constData(), properties);
    pa_proplist_free(properties);
    pa_context_set_state_callback(
        context, [](pa_context*, void* server) { static_cast<SoundServer*>(server)->signal(); }, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) == 0) {
        // Each state change signals from the callback. The loop then wakes and looks again: it
        // keeps a ready context, gives up on a failed or terminated one, or waits once more.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                m_context = context;
                return m_context;
            }
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            wait();
        }
    }
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_unref(context);
    return nullptr;
}

pa_mainloop_api* SoundServer::api() const
{
    return pa_threaded_mainloop_get_api(m_loop);
}

void SoundServer::wait()
{
    pa_threaded_mainloop_wait(m_loop);
}

void SoundServer::signal()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

} // namespace lyrio
