#pragma once

// One client connection to a PulseAudio server (or PipeWire's stand-in for
// one): a threaded main loop and a context on it. The loop's thread runs
// every libpulse callback with the loop's lock held; the interface thread
// takes the same lock around its calls into libpulse.

#include <memory>

struct pa_context;
struct pa_mainloop_api;
struct pa_operation;
struct pa_threaded_mainloop;

namespace mirvane {

class PulseConnection {
public:
    // Connects without starting a server. nullptr when none answers within
    // a few seconds.
    static std::unique_ptr<PulseConnection> connect();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_context* context() const { return ctx; }
    pa_mainloop_api* api() const;
    bool alive() const;

    // Interface thread.
    void lock();
    void unlock();
    // With the lock held: sleeps until a callback calls signal().
    void wait();
    // Loop thread, in a callback.
    void signal();
    // With the lock held: waits until the operation has finished (its
    // callback ran) or the connection broke, then drops it. False if it broke.
    bool finish(pa_operation* operation);

private:
    PulseConnection() = default;

    pa_threaded_mainloop* loop = nullptr;
    pa_context* ctx = nullptr;
};

// RAII for the loop's lock on the interface thread.
class PulseLock {
public:
    explicit PulseLock(PulseConnection& c) : connection(c) { connection.lock(); }
    ~PulseLock() { connection.unlock(); }
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

private:
    PulseConnection& connection;
};

}  // namespace mirvane
