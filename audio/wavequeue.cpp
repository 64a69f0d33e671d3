#include "audio/wavequeue.h"

#include <algorithm>
#include <cstring>

namespace mirvane {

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
            // Cannot fail while the rule on the ring's size holds; if it did,
            // the player would get the buffer back early rather than never.
            if (!sounding.push({h, rendered}))
                h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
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

// The marking thread, or the interface thread once the device thread stopped.
void WaveOutQueue::markPlayed(std::uint64_t played)
{
    while (const Sounding* s = sounding.front()) {
        if (s->endsAt > played)
            break;
        // Release: the player may refill the data once it sees the bit.
        s->header->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
        sounding.pop();
    }
}

// The marking thread.
bool WaveOutQueue::nextHeardAt(std::uint64_t& at) const
{
    const Sounding* s = sounding.front();
    if (!s)
        return false;
    at = s->endsAt;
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
