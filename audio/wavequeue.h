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

// A fixed ring of header pointers: no allocation, no lock on either side.
class HeaderQueue {
public:
    // Room for both rings' 40 buffers and to spare; a header is queued again
    // only after it came back, so the ring cannot overflow in use.
    static constexpr std::size_t CAPACITY = 64;

    // Producer only. False when full.
    bool push(WaveHeader* header);
    // Consumer only. nullptr when empty.
    WaveHeader* front() const;
    // Consumer only; the queue must not be empty.
    void pop();

private:
    std::array<WaveHeader*, CAPACITY> slots{};
    std::atomic<std::size_t> head{0};  // next to take; written by the consumer
    std::atomic<std::size_t> tail{0};  // next free; written by the producer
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
    // Device thread: the device has played the first played bytes of all it
    // was given since it opened; every header whose last byte lies among
    // them comes back done.
    void markPlayed(std::uint64_t played);
    // Device thread: bytes handed to the device since it opened.
    std::uint64_t renderedBytes() const { return rendered; }
    // Device thread: where the next header not yet heard ends, in the count
    // of rendered bytes; false when none is waiting to be heard.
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
    // Consumer only from here on.
    std::uint32_t offset = 0;    // bytes of the front header already copied out
    std::uint64_t rendered = 0;  // bytes rendered since the device opened
    std::uint64_t latency = 0;
    bool clocked = false;
    // Never holds more than the queue could: each entry left the queue first.
    std::array<Sounding, HeaderQueue::CAPACITY> sounding{};
    std::size_t soundingFirst = 0;
    std::size_t soundingCount = 0;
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
