#pragma once

// The buffer queues between the interface thread, which queues headers, and a
// device callback, which fills or drains them. A real device's stream callback
// is a thin wrapper around these; the benchmark calls them directly.
//
// One producer (the interface thread: write, add) and one consumer (the
// device's callback: render, capture). The consumer-side operations returnAll
// may also run on the interface thread once the device's thread has been
// stopped and joined, which orders everything the callback did before them.

#include "audio/wavedevice.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mirvane {

// A fixed ring of values between one producer thread and one consumer
// thread: no allocation, no lock on either side.
template <typename T>
class SpscRing {
public:
    // Room for both rings' 40 buffers and to spare; a header is queued again
    // only after it came back, so the ring cannot overflow in use.
    static constexpr std::size_t CAPACITY = 64;

    // Producer only. False when full.
    bool push(const T& value)
    {
        // Relaxed: only this thread writes tail.
        const std::size_t t = tail.load(std::memory_order_relaxed);
        // Acquire: pairs with pop's release, so the consumer has finished
        // with the slot we are about to reuse.
        if (t - head.load(std::memory_order_acquire) == CAPACITY)
            return false;
        slots[t % CAPACITY] = value;
        // Release: publishes the slot (and whatever was written before the
        // push) to the consumer's acquire in front().
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    // Consumer only. nullptr when empty; valid until pop().
    const T* front() const
    {
        // Relaxed: only this thread writes head.
        const std::size_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire))
            return nullptr;
        return &slots[h % CAPACITY];
    }
    // Consumer only; the ring must not be empty.
    void pop()
    {
        const std::size_t h = head.load(std::memory_order_relaxed);
        head.store(h + 1, std::memory_order_release);
    }

private:
    std::array<T, CAPACITY> slots{};
    std::atomic<std::size_t> head{0};  // next to take; written by the consumer
    std::atomic<std::size_t> tail{0};  // next free; written by the producer
};

// Headers on their way from the interface thread to the device's thread.
class HeaderQueue {
public:
    static constexpr std::size_t CAPACITY = SpscRing<WaveHeader*>::CAPACITY;

    // Producer only. False when full.
    bool push(WaveHeader* header) { return ring.push(header); }
    // Consumer only. nullptr when empty.
    WaveHeader* front() const
    {
        const auto* h = ring.front();
        return h ? *h : nullptr;
    }
    // Consumer only; the queue must not be empty.
    void pop() { ring.pop(); }

private:
    SpscRing<WaveHeader*> ring;
};

class WaveOutQueue {
public:
    // Interface thread, while the device thread is not running: how many
    // bytes the device holds between what it is given and what is heard.
    void setLatency(std::uint64_t bytes) { latency = bytes; }
    // Interface thread, before the device thread runs: the device reports
    // what has been heard through markPlayed, so render() marks nothing.
    void useDeviceClock() { clocked = true; }
    // Interface thread.
    void write(WaveHeader& header);
    // Device thread: fills bytes of device buffer from the queued headers in
    // order, silence where none is queued. Without the device's clock a
    // header comes back marked done once its last byte has been heard, that
    // is, once the latency's worth of sound behind it has been rendered too.
    void render(std::byte* out, std::size_t bytes);
    // Device thread: copies at most bytes of queued sound and never pads with
    // silence, for a device that asks again later. Returns the count copied.
    std::size_t renderQueued(std::byte* out, std::size_t bytes);
    // The marking thread: the device has played the first played bytes of
    // all it was given since it opened; every header whose last byte lies
    // among them comes back done. The marking thread is the device's own,
    // or, for a device that works out what has been heard when the player
    // asks (WaveOutDevice::markHeard), the interface thread: one of the two
    // for the life of a stream, never both.
    void markPlayed(std::uint64_t played);
    // Device thread: bytes handed to the device since it opened.
    std::uint64_t renderedBytes() const { return rendered; }
    // The marking thread: where the next header not yet heard ends, in the
    // count of rendered bytes; false when none is waiting to be heard.
    bool nextHeardAt(std::uint64_t& at) const;
    // After the device thread stopped: every queued header comes back done,
    // and the count of rendered bytes starts again for a new stream.
    void returnAll();

private:
    // A header copied out but perhaps still in the device's own buffer.
    struct Sounding {
        WaveHeader* header;
        std::uint64_t endsAt;  // value of rendered just past its last byte
    };

    HeaderQueue queue;
    // Device thread only from here on, but for sounding's consumer side.
    std::uint32_t offset = 0;    // bytes of the front header already copied out
    std::uint64_t rendered = 0;  // bytes rendered since the device opened
    std::uint64_t latency = 0;
    bool clocked = false;
    // From the device thread, which copied the header out, to the marking
    // thread. Never holds more than the queue could: each entry left it first.
    SpscRing<Sounding> sounding;
};

class WaveInQueue {
public:
    // Interface thread.
    void add(WaveHeader& header);
    // Device thread: copies recorded bytes into the queued headers in order.
    // Each full one gets its count and done bit and goes to the callback.
    // Sound that finds no header queued is lost.
    void capture(const std::byte* in, std::size_t bytes, WaveInDevice* device,
                 WaveInCallback callback, void* instance);
    // After the device thread stopped: every queued header goes to the
    // callback, the partly filled front one with what it holds, the rest empty.
    void returnAll(WaveInDevice* device, WaveInCallback callback, void* instance);

private:
    void complete(WaveHeader& header, std::uint32_t bytes, WaveInDevice* device,
                  WaveInCallback callback, void* instance);

    HeaderQueue queue;
    std::uint32_t offset = 0;  // bytes of the front header already filled; consumer only
};

}  // namespace mirvane
