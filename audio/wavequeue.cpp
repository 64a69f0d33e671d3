#include "audio/wavequeue.h"

#include <algorithm>
#include <cstring>

namespace mirvane {

// Producer.
bool HeaderQueue::push(WaveHeader* header)
{
    // Relaxed: only this thread writes tail.
    const std::size_t t = tail.load(std::memory_order_relaxed);
    // Acquire: pairs with pop's release, so the consumer has finished with
    // the slot we are about to reuse.
    if (t - head.load(std::memory_order_acquire) == CAPACITY)
        return false;
    slots[t % CAPACITY] = header;
    // Release: publishes the slot (and the header's data written before the
    // push) to the consumer's acquire in front().
    tail.store(t + 1, std::memory_order_release);
    return true;
}

// Consumer.
WaveHeader* HeaderQueue::front() const
{
    // Relaxed: only this thread writes head.
    const std::size_t h = head.load(std::memory_order_relaxed);
    if (h == tail.load(std::memory_order_acquire))
        return nullptr;
    return slots[h % CAPACITY];
}

// Consumer.
void HeaderQueue::pop()
{
    const std::size_t h = head.load(std::memory_order_relaxed);
    head.store(h + 1, std::memory_order_release);
}

// Interface thread.
void WaveOutQueue::write(WaveHeader& header)
{
    // Relaxed: the push's release carries it to the device thread.
    header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
    if (!queue.push(&header))
        header.flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
}

// Device thread.
std::size_t WaveOutQueue::renderQueued(std::byte* out, std::size_t bytes)
{
    std::size_t copied = 0;
    while (copied < bytes) {
        WaveHeader* h = queue.front();
        if (!h)
            break;
        const std::size_t n = std::min<std::size_t>(bytes - copied, h->bufferLength - offset);
        std::memcpy(out + copied, h->data + offset, n);
        copied += n;
        rendered += n;
        offset += static_cast<std::uint32_t>(n);
        if (offset >= h->bufferLength) {
            queue.pop();
            offset = 0;
            if (soundingCount == sounding.size()) {
                h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
                continue;
            }
            sounding[(soundingFirst + soundingCount) % sounding.size()] = {h, rendered};
            ++soundingCount;
        }
    }
    return copied;
}

// Device thread.
void WaveOutQueue::render(std::byte* out, std::size_t bytes)
{
    const std::size_t copied = renderQueued(out, bytes);
    std::memset(out + copied, 0, bytes - copied);
    rendered += bytes - copied;
    if (!clocked)
        markPlayed(rendered > latency ? rendered - latency : 0);
}

// Device thread, or the interface thread once the device thread stopped.
void WaveOutQueue::markPlayed(std::uint64_t played)
{
    while (soundingCount > 0 && sounding[soundingFirst].endsAt <= played) {
        // Release: the player may refill the data once it sees the bit.
        sounding[soundingFirst].header->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
        soundingFirst = (soundingFirst + 1) % sounding.size();
        --soundingCount;
    }
}

// Device thread.
bool WaveOutQueue::nextHeardAt(std::uint64_t& at) const
{
    if (soundingCount == 0)
        return false;
    at = sounding[soundingFirst].endsAt;
    return true;
}

// Interface thread, device thread stopped.
void WaveOutQueue::returnAll()
{
    // What the device still held is dropped with it: all of it comes back.
    markPlayed(rendered);
    while (WaveHeader* h = queue.front()) {
        queue.pop();
        h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    }
    offset = 0;
    rendered = 0;
}

// Interface thread.
void WaveInQueue::add(WaveHeader& header)
{
    // Relaxed: the push's release carries both to the device thread.
    header.bytesRecorded.store(0, std::memory_order_relaxed);
    header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
    if (!queue.push(&header))
        header.flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
}

// Device thread.
void WaveInQueue::capture(const std::byte* in, std::size_t bytes, WaveInDevice* device,
                          WaveInCallback callback, void* instance)
{
    while (bytes > 0) {
        WaveHeader* h = queue.front();
        if (!h)
            return;
        const std::size_t n = std::min<std::size_t>(bytes, h->bufferLength - offset);
        if (in) {
            std::memcpy(h->data + offset, in, n);
            in += n;
        } else {
            std::memset(h->data + offset, 0, n);
        }
        bytes -= n;
        offset += static_cast<std::uint32_t>(n);
        if (offset >= h->bufferLength) {
            queue.pop();
            offset = 0;
            complete(*h, h->bufferLength, device, callback, instance);
        }
    }
}

// Interface thread, device thread stopped.
void WaveInQueue::returnAll(WaveInDevice* device, WaveInCallback callback, void* instance)
{
    std::uint32_t filled = offset;
    offset = 0;
    while (WaveHeader* h = queue.front()) {
        queue.pop();
        complete(*h, filled, device, callback, instance);
        filled = 0;
    }
}

void WaveInQueue::complete(WaveHeader& header, std::uint32_t bytes, WaveInDevice* device,
                           WaveInCallback callback, void* instance)
{
    // Relaxed: read by the callback below on this same thread, and by the
    // interface thread only after it acquired the done bit.
    header.bytesRecorded.store(bytes, std::memory_order_relaxed);
    // Release: the data and the count are complete before anyone sees the bit.
    header.flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    if (callback)
        callback(device, WAVE_MSG_DATA, instance, &header, 0);
}

}  // namespace mirvane
