#include "audio/waverecorder.h"

#include "audio/audioconstants.h"
#include "audio/sampleprocessor.h"
#include "audio/wavebackend.h"

#include <stdexcept>
#include <thread>

namespace mirvane {

WaveRecorder::WaveRecorder(int count, int bufferBytes, SampleProcessor& sink, WaveBackend& waveBackend)
    : bufferCount(count), processor(sink), backend(waveBackend)
{
    if (count < 1 || bufferBytes != CHUNK_BYTES)
        throw std::invalid_argument("WaveRecorder: the ring holds whole chunks");
    buffers = std::make_unique<WaveInBuffer[]>(count);
    for (int i = 0; i < count; ++i)
        buffers[i].header.user = &buffers[i];
}

WaveRecorder::~WaveRecorder()
{
    if (active)
        stop();
}

// Interface thread.
int WaveRecorder::start(int startChunk)
{
    const int result = startDevice(startChunk);
    lastStart_ = {result, startChunk, nextStartSerial()};
    return result;
}

int WaveRecorder::startDevice(int startChunk)
{
    if (active)
        stop();
    lost = false;
    const WaveFormat format = describeFormat();
    // Relaxed is enough for both: the device thread that reads them is started
    // (or woken) by the device's own synchronisation further down.
    nextChunk.store(startChunk, std::memory_order_relaxed);
    stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    device = backend.createInput();
    const int opened = openWithRetry(
        [&] { return device->open(format, &WaveRecorder::waveInCallback, this); }, sleepFor);
    if (opened != WAVE_OK) {
        device.reset();
        return opened;
    }
    for (int i = 0; i < bufferCount; ++i) {
        // Relaxed: no callback runs before the device starts.
        buffers[i].handedOver.store(false, std::memory_order_relaxed);
        device->prepare(buffers[i].header);
        device->addBuffer(buffers[i].header);
    }
    const int started = device->start();
    if (started != WAVE_OK) {
        closeDevice();
        return started;
    }
    active = true;
    progressChunk = startChunk;
    progressAt = backend.nowMilliseconds();
    return WAVE_OK;
}

// Interface thread.
void WaveRecorder::requeueDone()
{
    if (active && deviceGone()) {
        // No acknowledgement will come: nothing will be delivered any more.
        stopRequest.store(STOP_REQUESTED, std::memory_order_release);
        shutDown();
        lost = true;
        return;
    }
    for (int i = 0; i < bufferCount && device; ++i) {
        WaveInBuffer& b = buffers[i];
        // Acquire on both: pairs with the device's release of the done bit and
        // the callback's release of handedOver, so neither touches the buffer
        // any more when it goes back to the device.
        if ((b.header.flags.load(std::memory_order_acquire) & WAVEHDR_DONE)
            && b.handedOver.load(std::memory_order_acquire)) {
            // Relaxed: the callback sets it again only after the add below.
            b.handedOver.store(false, std::memory_order_relaxed);
            device->prepare(b.header);
            device->addBuffer(b.header);
        }
    }
}

// Interface thread.
void WaveRecorder::stop()
{
    if (!active)
        return;
    // Release/acquire pair with the callback: once we read STOP_ACKNOWLEDGED,
    // every delivery the callback made has finished and is visible here, and
    // it will make no more.
    stopRequest.store(STOP_REQUESTED, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + stopTimeout;
    while (stopRequest.load(std::memory_order_acquire) != STOP_ACKNOWLEDGED
           && std::chrono::steady_clock::now() < deadline && !deviceGone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    shutDown();
}

// Interface thread, the stop requested.
void WaveRecorder::shutDown()
{
    // Without an acknowledgement no buffer completes any more (the ring ran
    // dry or the device went away). The request stays raised, so nothing the
    // reset returns is delivered, and close() waits out a callback still
    // running.
    device->reset();
    device->stop();
    closeDevice();
    active = false;
    // Relaxed: the device is closed, no callback can read it any more.
    stopRequest.store(STOP_NONE, std::memory_order_relaxed);
}

// Interface thread.
bool WaveRecorder::deviceGone()
{
    if (device->failed())
        return true;
    const std::int64_t now = backend.nowMilliseconds();
    const int chunk = getNextChunk();
    if (chunk != progressChunk) {
        progressChunk = chunk;
        progressAt = now;
        return false;
    }
    return now - progressAt >= WAVE_STALL_MS;
}

void WaveRecorder::closeDevice()
{
    for (int i = 0; i < bufferCount; ++i)
        device->unprepare(buffers[i].header);
    device->close();
    device.reset();
}

// Device thread. No allocation, no device call, no lock: one copy into the store.
void WaveRecorder::waveInCallback(WaveInDevice*, unsigned message, void* instance,
                                  WaveHeader* header, std::uintptr_t)
{
    if (message != WAVE_MSG_DATA || instance == nullptr)
        return;
    auto* self = static_cast<WaveRecorder*>(instance);
    auto* buffer = header ? static_cast<WaveInBuffer*>(header->user) : nullptr;
    // Acquire: pairs with stop()'s release of the request; either we see it
    // and deliver nothing, or our delivery ends before the acknowledgement.
    if (buffer && self->stopRequest.load(std::memory_order_acquire) == STOP_NONE)
        self->deliver(*buffer);
    if (buffer)
        buffer->handedOver.store(true, std::memory_order_release);
    int expected = STOP_REQUESTED;
    // Release: publishes the delivery above to stop(), which waits for this value.
    self->stopRequest.compare_exchange_strong(expected, STOP_ACKNOWLEDGED,
                                              std::memory_order_release,
                                              std::memory_order_relaxed);
}

// Device thread.
void WaveRecorder::deliver(WaveInBuffer& buffer)
{
    // Relaxed: the device wrote the count on this very thread before calling us.
    if (buffer.header.bytesRecorded.load(std::memory_order_relaxed) == 0)
        return;
    // Relaxed: this thread is the only writer while the device runs; the
    // interface thread reads the value only as a position.
    const int index = nextChunk.load(std::memory_order_relaxed);
    nextChunk.store(index + 1, std::memory_order_relaxed);
    processor.processChunk(buffer.data.get(), index);
}

}  // namespace mirvane
