/*
 * Connects to a PulseAudio server and turns its asynchronous answers into blocking calls. The
 * library's callbacks run on the loop's own thread and only signal; the waiting thread holds the
 * loop's lock, sleeps in wait and tests its condition again after each wake-up. Once the loop
 * runs, the context and its operations are touched only under that lock.
 */
#include "audio/pulseconnection.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

namespace mirvane {

namespace {

// A server whose socket accepts but that never answers must not hang start.
constexpr pa_usec_t CONNECT_TIMEOUT_USEC = 5 * PA_USEC_PER_SEC;

struct Connecting {
    pa_threaded_mainloop* loop;
    bool timedOut = false;
};

void onContextState(pa_context*, void* userdata)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

void onConnectTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    auto* c = static_cast<Connecting*>(userdata);
    c->timedOut = true;
    pa_threaded_mainloop_signal(c->loop, 0);
}

void onOperationDone(pa_threaded_mainloop* loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

}  // namespace

std::unique_ptr<PulseConnection> PulseConnection::connect()
{
    std::unique_ptr<PulseConnection> c(new PulseConnection);
    c->loop = pa_threaded_mainloop_new();
    if (!c->loop)
        return nullptr;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(c->loop);
    c->ctx = pa_context_new(api, "Mirvane");
    if (!c->ctx)
        return nullptr;
    pa_context_set_state_callback(c->ctx, &onContextState, c->loop);
    // No autospawn: a server that is not running means "no server here", and
    // the caller falls back to another backend.
    if (pa_context_connect(c->ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(c->loop) < 0)
        return nullptr;
    Connecting connecting{c->loop};
    // The context may change state before this lock is taken; no signal is missed, because the
    // loop below tests the state before it first waits.
    PulseLock lock(*c);
    pa_time_event* timeout =
        pa_context_rttime_new(c->ctx, pa_rtclock_now() + CONNECT_TIMEOUT_USEC, &onConnectTimeout, &connecting);
    pa_context_state_t state;
    while ((state = pa_context_get_state(c->ctx)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)
           && !connecting.timedOut)
        c->wait();
    // Freed under the lock, so the timer cannot fire later with a pointer to connecting, which
    // dies with this call.
    if (timeout)
        api->time_free(timeout);
    if (state != PA_CONTEXT_READY)
        return nullptr;  // unlocks first: the lock is declared after c
    return c;
}

PulseConnection::~PulseConnection()
{
    // Also cleans up after an early return in connect, when ctx may be null or the loop never
    // started.
    if (loop) {
        lock();
        if (ctx) {
            pa_context_set_state_callback(ctx, nullptr, nullptr);
            pa_context_disconnect(ctx);
        }
        unlock();
        // Joins the loop's thread: no callback runs once this returns.
        pa_threaded_mainloop_stop(loop);
    }
    if (ctx)
        pa_context_unref(ctx);
    if (loop)
        pa_threaded_mainloop_free(loop);
}

pa_mainloop_api* PulseConnection::api() const
{
    return pa_threaded_mainloop_get_api(loop);
}

// True while still connecting as well, not just once ready.
bool PulseConnection::alive() const
{
    return ctx && PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx));
}

void PulseConnection::lock()
{
    pa_threaded_mainloop_lock(loop);
}

void PulseConnection::unlock()
{
    pa_threaded_mainloop_unlock(loop);
}

void PulseConnection::wait()
{
    pa_threaded_mainloop_wait(loop);
}

void PulseConnection::signal()
{
    onOperationDone(loop);
}

// Call with the lock held. Takes over the caller's reference; a null operation, or one cut short
// by a lost connection, gives false.
bool PulseConnection::finish(pa_operation* operation)
{
    if (!operation)
        return false;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && alive())
        wait();
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

}  // namespace mirvane
