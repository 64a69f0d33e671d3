// The header queues between the interface thread and a device callback: order,
// partial device buffers, the latency before a buffer counts as played, and
// the handoff between two threads (run under the thread sanitiser too).

#include "audio/wavequeue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace mirvane {
namespace {

constexpr std::uint32_t BUFFER_BYTES = 100;

struct Buffers {
    explicit Buffers(int count) : headers(count), data(std::size_t(count) * BUFFER_BYTES)
    {
        for (int i = 0; i < count; ++i) {
            headers[i].data = data.data() + std::size_t(i) * BUFFER_BYTES;
            headers[i].bufferLength = BUFFER_BYTES;
        }
    }
    void fill(int i, std::uint8_t first)
    {
        for (std::uint32_t b = 0; b < BUFFER_BYTES; ++b)
            headers[i].data[b] = std::byte(std::uint8_t(first + b));
    }
    bool done(int i) const { return headers[i].flags.load(std::memory_order_acquire) & WAVEHDR_DONE; }

    std::vector<WaveHeader> headers;
    std::vector<std::byte> data;
};

TEST(WaveOutQueue, PlaysHeadersInOrderAcrossAnyDeviceBufferSizeThenSilence)
{
    for (const std::size_t step : {std::size_t(7), std::size_t(100), std::size_t(130), std::size_t(512)}) {
        SCOPED_TRACE(step);
        Buffers b(3);
        WaveOutQueue q;
        for (int i = 0; i < 3; ++i) {
            b.fill(i, std::uint8_t(1 + i * 100));
            q.write(b.headers[i]);
        }
        std::vector<std::byte> out(3 * BUFFER_BYTES + 50, std::byte{0x55});
        for (std::size_t at = 0; at < out.size(); at += step)
            q.render(out.data() + at, std::min(step, out.size() - at));
        for (std::size_t i = 0; i < 3 * BUFFER_BYTES; ++i)
            ASSERT_EQ(out[i], std::byte(std::uint8_t(1 + i))) << i;
        for (std::size_t i = 3 * BUFFER_BYTES; i < out.size(); ++i)
            ASSERT_EQ(out[i], std::byte{0}) << i;
        EXPECT_TRUE(b.done(0) && b.done(1) && b.done(2));
    }
}

// A buffer is done when it has been heard: the device's latency after its
// last byte was handed over, not before, so the player's position is the
// sound's.
TEST(WaveOutQueue, ABufferIsDoneOnlyOnceTheLatencyBehindItHasBeenRendered)
{
    Buffers b(2);
    WaveOutQueue q;
    q.setLatency(150);
    q.write(b.headers[0]);
    q.write(b.headers[1]);
    std::vector<std::byte> out(400);
    q.render(out.data(), 100);
    EXPECT_FALSE(b.done(0));
    q.render(out.data(), 149);
    EXPECT_FALSE(b.done(0));
    q.render(out.data(), 1);
    EXPECT_TRUE(b.done(0));
    EXPECT_FALSE(b.done(1));
    // Silence counts as much as sound for what is still in the device.
    q.render(out.data(), 100);
    EXPECT_TRUE(b.done(1));
}

TEST(WaveOutQueue, ReturnAllHandsBackWhatIsQueuedAndWhatTheDeviceHeld)
{
    Buffers b(3);
    WaveOutQueue q;
    q.setLatency(1000);
    for (int i = 0; i < 3; ++i)
        q.write(b.headers[i]);
    std::vector<std::byte> out(150);
    q.render(out.data(), out.size());
    EXPECT_FALSE(b.done(0));
    q.returnAll();
    EXPECT_TRUE(b.done(0) && b.done(1) && b.done(2));
    // Written again, a buffer plays from its start.
    b.fill(1, 9);
    q.write(b.headers[1]);
    q.render(out.data(), 1);
    EXPECT_EQ(out[0], std::byte{9});
}

struct Delivered {
    WaveHeader* header;
    std::uint32_t bytes;
    std::vector<std::byte> data;
};

void collect(WaveInDevice*, unsigned message, void* instance, WaveHeader* h, std::uintptr_t)
{
    ASSERT_EQ(message, WAVE_MSG_DATA);
    ASSERT_TRUE(h->flags.load(std::memory_order_acquire) & WAVEHDR_DONE);
    const std::uint32_t bytes = h->bytesRecorded.load(std::memory_order_relaxed);
    static_cast<std::vector<Delivered>*>(instance)->push_back({h, bytes, {h->data, h->data + bytes}});
}

TEST(WaveInQueue, FillsHeadersInOrderAndHandsEachFullOneToTheCallback)
{
    for (const std::size_t step : {std::size_t(3), std::size_t(100), std::size_t(250)}) {
        SCOPED_TRACE(step);
        Buffers b(2);
        WaveInQueue q;
        std::vector<Delivered> got;
        q.add(b.headers[0]);
        q.add(b.headers[1]);
        std::vector<std::byte> in(250);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = std::byte(std::uint8_t(i));
        // 50 bytes find no buffer and are lost.
        for (std::size_t at = 0; at < in.size(); at += step)
            q.capture(in.data() + at, std::min(step, in.size() - at), nullptr, &collect, &got);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].header, &b.headers[0]);
        EXPECT_EQ(got[1].header, &b.headers[1]);
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(got[k].bytes, BUFFER_BYTES);
            for (std::uint32_t i = 0; i < BUFFER_BYTES; ++i)
                ASSERT_EQ(got[k].data[i], in[k * BUFFER_BYTES + i]);
        }
    }
}

TEST(WaveInQueue, ReturnAllHandsBackThePartlyFilledBufferWithItsCountAndTheRestEmpty)
{
    Buffers b(3);
    WaveInQueue q;
    std::vector<Delivered> got;
    for (int i = 0; i < 3; ++i)
        q.add(b.headers[i]);
    std::vector<std::byte> in(130, std::byte{7});
    q.capture(in.data(), in.size(), nullptr, &collect, &got);
    ASSERT_EQ(got.size(), 1u);
    q.returnAll(nullptr, &collect, &got);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].header, &b.headers[1]);
    EXPECT_EQ(got[1].bytes, 30u);
    EXPECT_EQ(got[2].bytes, 0u);
    // Added again, a buffer fills from its start.
    got.clear();
    q.add(b.headers[0]);
    q.capture(in.data(), BUFFER_BYTES, nullptr, &collect, &got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, BUFFER_BYTES);
}

// The device thread renders while the interface thread refills every buffer
// that came back, as the player does at each tick: the buffers come out in
// the order written, none lost or doubled. Buffers are marked heard either on
// the device thread as it renders, or on the interface thread from what the
// device thread says it has rendered, as a device does that marks when the
// player looks.
TEST(WaveOutQueue, TwoThreadsPassEveryBufferInOrder)
{
    for (const bool markedWhenPolled : {false, true}) {
        SCOPED_TRACE(markedWhenPolled ? "marked on the interface thread" : "marked on the device thread");
        constexpr int RING = 40;
        constexpr std::uint32_t BUFFERS = 2000;
        constexpr std::uint64_t LATENCY = 3 * BUFFER_BYTES;
        Buffers b(RING);
        WaveOutQueue q;
        if (markedWhenPolled)
            q.useDeviceClock();
        else
            q.setLatency(LATENCY);
        std::uint32_t written = 0;
        auto send = [&](int i) {
            ++written;  // numbered from 1: a silent block reads 0
            std::memcpy(b.headers[i].data, &written, sizeof written);
            q.write(b.headers[i]);
        };
        for (int i = 0; i < RING; ++i)
            send(i);
        std::atomic<bool> stop{false};
        // What the device thread has rendered, for the interface thread's marking.
        std::atomic<std::uint64_t> rendered{0};
        std::vector<std::uint32_t> heard;
        std::thread device([&] {
            // Device buffers of one header each, so each block is one header or silence.
            std::vector<std::byte> out(BUFFER_BYTES);
            while (!stop.load(std::memory_order_acquire)) {
                q.render(out.data(), out.size());
                rendered.store(q.renderedBytes(), std::memory_order_relaxed);
                std::uint32_t number;
                std::memcpy(&number, out.data(), sizeof number);
                if (number != 0)
                    heard.push_back(number);
            }
        });
        auto allDone = [&] {
            for (int i = 0; i < RING; ++i)
                if (!b.done(i))
                    return false;
            return true;
        };
        auto poll = [&] {
            if (markedWhenPolled) {
                const std::uint64_t r = rendered.load(std::memory_order_relaxed);
                q.markPlayed(r > LATENCY ? r - LATENCY : 0);
            }
        };
        while (written < BUFFERS) {
            poll();
            for (int i = 0; i < RING && written < BUFFERS; ++i)
                if (b.done(i))
                    send(i);
            std::this_thread::yield();
        }
        while (!allDone()) {
            poll();
            std::this_thread::yield();
        }
        stop.store(true, std::memory_order_release);
        device.join();
        std::vector<std::uint32_t> expected(BUFFERS);
        std::iota(expected.begin(), expected.end(), 1u);
        EXPECT_EQ(heard, expected);
    }
}

// The device thread fills buffers and calls back while the interface thread
// adds back every buffer the callback has finished with, as the recorder does.
TEST(WaveInQueue, TwoThreadsDeliverEveryBufferInOrder)
{
    constexpr int RING = 40;
    constexpr std::uint32_t BUFFERS = 2000;
    Buffers b(RING);
    WaveInQueue q;
    struct Sink {
        std::vector<std::uint32_t> numbers;
        std::atomic<bool> handedOver[RING];
        WaveHeader* first;
    } sink{};
    sink.first = b.headers.data();
    auto deliver = [](WaveInDevice*, unsigned, void* instance, WaveHeader* h, std::uintptr_t) {
        auto* s = static_cast<Sink*>(instance);
        std::uint32_t number;
        std::memcpy(&number, h->data, sizeof number);
        s->numbers.push_back(number);
        s->handedOver[h - s->first].store(true, std::memory_order_release);
    };
    for (int i = 0; i < RING; ++i)
        q.add(b.headers[i]);
    std::atomic<std::uint32_t> captured{0};
    std::thread device([&] {
        std::vector<std::byte> in(BUFFER_BYTES);
        for (std::uint32_t n = 1; n <= BUFFERS;) {
            std::memcpy(in.data(), &n, sizeof n);
            const std::size_t before = sink.numbers.size();
            q.capture(in.data(), in.size(), nullptr, deliver, &sink);
            if (sink.numbers.size() > before)
                ++n;  // else no buffer was queued and the block was lost: try again
            else
                std::this_thread::yield();
        }
        captured.store(BUFFERS, std::memory_order_release);
    });
    while (captured.load(std::memory_order_acquire) < BUFFERS) {
        for (int i = 0; i < RING; ++i)
            if (b.done(i) && sink.handedOver[i].load(std::memory_order_acquire)) {
                sink.handedOver[i].store(false, std::memory_order_relaxed);
                q.add(b.headers[i]);
            }
        std::this_thread::yield();
    }
    device.join();
    std::vector<std::uint32_t> expected(BUFFERS);
    std::iota(expected.begin(), expected.end(), 1u);
    EXPECT_EQ(sink.numbers, expected);
}

}  // namespace
}  // namespace mirvane
