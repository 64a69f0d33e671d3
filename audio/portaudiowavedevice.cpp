#include "audio/portaudiowavedevice.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <utility>

// PortAudio's own messages go to stderr unless a print function is set. The
// library's public headers do not declare the setter; the archive we link
// (see CMakeLists.txt) has it.
extern "C" void PaUtil_SetDebugPrintFunction(void (*print)(const char* text));

namespace mirvane {

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void ignoreJackMessage(const char*) {}
void ignorePortAudioMessage(const char*) {}

// Looking for the default devices, PortAudio asks every sound system it knows,
// and ALSA, JACK and PortAudio itself print a screenful for each one that is
// absent or refuses a stream. A missing device is told by the open's result
// instead.
PaError initialiseQuietly()
{
    PaUtil_SetDebugPrintFunction(ignorePortAudioMessage);
    snd_lib_error_set_handler(ignoreAlsaMessage);
    jack_set_error_function(ignoreJackMessage);
    jack_set_info_function(ignoreJackMessage);
    return Pa_Initialize();
}

}  // namespace

class PortAudioSession {
public:
    PortAudioSession() : initResult(initialiseQuietly()) {}
    ~PortAudioSession()
    {
        if (initResult == paNoError)
            Pa_Terminate();
    }
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;

    bool ok() const { return initResult == paNoError; }
    // PortAudio lists the devices once, when it is initialised. After an open
    // that found no device the list is stale: a device or sound server may
    // appear before the next attempt, and only a fresh session sees it.
    void markStale() { stale = true; }
    bool isStale() const { return stale; }

private:
    PaError initResult;
    bool stale = false;
};

namespace {

// One chunk per input callback when the host lets us choose; the queues cope
// with any other count.
constexpr unsigned long INPUT_FRAMES_PER_BUFFER = 2205;
// Output buffers are marked heard from the clock, not when a callback runs,
// but a short host buffer (10 ms) still keeps the clock's anchor fresh.
constexpr unsigned long OUTPUT_FRAMES_PER_BUFFER = 220;
// A starting stream takes in all its host will hold at once (ALSA's pulse
// plugin 0.1 s and more, in callbacks microseconds apart, whatever latency
// it reports), and what it finds missing it plays as silence in the middle
// of the sound. So it starts only once this much is queued, which no host's
// start takes in, and the rest of the ring follows while that plays; the
// player's next look starts it with less.
constexpr double START_SECONDS = 0.5;

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PaStream* asStream(void* stream)
{
    return static_cast<PaStream*>(stream);
}

// Keeps the retry rule meaningful: only a busy device or a refused format is
// worth another attempt; a missing device or library is not.
int waveResultOf(PaError error)
{
    switch (error) {
    case paNoError:
        return WAVE_OK;
    case paDeviceUnavailable:
        return WAVE_ERR_ALLOCATED;
    case paInvalidSampleRate:
    case paSampleFormatNotSupported:
    case paInvalidChannelCount:
        return WAVE_ERR_BAD_FORMAT;
    case paNotInitialized:
    case paInvalidDevice:
    case paInvalidHostApi:
    case paHostApiNotFound:
        return WAVE_ERR_NO_DEVICE;
    case paUnanticipatedHostError: {
        // ALSA reports a device held by another program as -EBUSY.
        const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
        if (info && (info->errorCode == -EBUSY || info->errorCode == EBUSY))
            return WAVE_ERR_ALLOCATED;
        return WAVE_ERR_FAILED;
    }
    default:
        return WAVE_ERR_FAILED;
    }
}

// A device that is not there now may be there at the next start: see markStale.
int noteMissing(PortAudioSession& session, int result)
{
    if (result == WAVE_ERR_NO_DEVICE)
        session.markStale();
    return result;
}

// Interface thread. A started stream that is no longer active has stopped
// on its own: the host's thread ended on an error (the device went away, the
// sound server behind ALSA's plugin died) and nothing will move on it again.
bool stoppedOnItsOwn(void* stream, bool running)
{
    return stream && running && Pa_IsStreamActive(asStream(stream)) != 1;
}

bool isPcm16(const WaveFormat& format)
{
    return format.formatTag == 1 && format.bitsPerSample == 16 && format.channels > 0
        && format.blockAlign == 2 * format.channels && format.samplesPerSec > 0;
}

// Fills the stream parameters for the default device of one direction, or
// returns the result code that says why there is none.
int describeDevice(const PortAudioSession& session, PaDeviceIndex device, const WaveFormat& format,
                   bool input, PaStreamParameters& params)
{
    if (!isPcm16(format))
        return WAVE_ERR_BAD_FORMAT;
    if (!session.ok() || device == paNoDevice)
        return WAVE_ERR_NO_DEVICE;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info)
        return WAVE_ERR_NO_DEVICE;
    params.device = device;
    params.channelCount = format.channels;
    params.sampleFormat = paInt16;
    // The rings hold seconds of sound; a roomy host buffer costs nothing and
    // keeps a loaded machine from dropping out. Output buffers come back done
    // from the callback, though, which the host calls once per period, so
    // there a short period keeps the position close to what is heard.
    params.suggestedLatency = input ? info->defaultHighInputLatency : info->defaultLowOutputLatency;
    params.hostApiSpecificStreamInfo = nullptr;
    return WAVE_OK;
}

// PortAudio's thread. No allocation, no lock, no logging, no other PortAudio call.
int outputCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                   PaStreamCallbackFlags, void* self)
{
    // A host that does not know when the buffer is heard leaves the DAC time 0.
    const double ahead = time && time->outputBufferDacTime > 0 ? time->outputBufferDacTime - time->currentTime : -1;
    static_cast<PortAudioWaveOutDevice*>(self)->renderFrames(output, frames, ahead);
    return paContinue;
}

// PortAudio's thread. Same rules; the recorder's callback it calls keeps them too.
int inputCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                  PaStreamCallbackFlags, void* self)
{
    static_cast<PortAudioWaveInDevice*>(self)->captureFrames(input, frames);
    return paContinue;
}

class PortAudioWaveBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override
    {
        return std::make_unique<PortAudioWaveOutDevice>(sessionNow());
    }
    std::unique_ptr<WaveInDevice> createInput() override
    {
        return std::make_unique<PortAudioWaveInDevice>(sessionNow());
    }

private:
    // Interface thread, like every device operation.
    const std::shared_ptr<PortAudioSession>& sessionNow()
    {
        if (session && session->isStale())
            session.reset();  // terminates unless another device still holds it
        if (!session)
            session = std::make_shared<PortAudioSession>();
        return session;
    }

    std::shared_ptr<PortAudioSession> session;
};

}  // namespace

PortAudioWaveOutDevice::PortAudioWaveOutDevice(std::shared_ptr<PortAudioSession> s)
    : session(std::move(s))
{
}

PortAudioWaveOutDevice::~PortAudioWaveOutDevice()
{
    close();
}

int PortAudioWaveOutDevice::open(const WaveFormat& format)
{
    if (stream)
        return WAVE_ERR_FAILED;  // opened twice: no retry will help
    PaStreamParameters params{};
    const int described = describeDevice(*session, session->ok() ? Pa_GetDefaultOutputDevice() : paNoDevice,
                                          format, false, params);
    if (described != WAVE_OK)
        return noteMissing(*session, described);
    bytesPerFrame = format.blockAlign;
    bytesPerSecond = format.avgBytesPerSec;
    startBytes = static_cast<std::uint64_t>(START_SECONDS * bytesPerSecond);
    PaStream* opened = nullptr;
    const PaError error = Pa_OpenStream(&opened, nullptr, &params, format.samplesPerSec, OUTPUT_FRAMES_PER_BUFFER,
                                        paNoFlag, &outputCallback, this);
    if (error != paNoError)
        return noteMissing(*session, waveResultOf(error));
    // Buffers come back when they are heard, not when the host took them, so
    // that the player's position is the sound's and the end is not cut off.
    // The callback's timing says when; this is for hosts that do not tell.
    if (const PaStreamInfo* info = Pa_GetStreamInfo(opened))
        fallbackDelay = info->outputLatency;
    // markHeard does the marking, on the interface thread: hosts call back in
    // bursts (ALSA's pulse plugin every 0.1 s), and buffers marked only
    // then would come back up to a burst late.
    queue.useDeviceClock();
    heardOrigin.store(NOT_YET, std::memory_order_relaxed);
    stream = opened;
    // The stream starts with the sound written (see START_SECONDS), so that
    // it does not begin behind whatever silence the host played before it.
    running = false;
    waitingBytes = 0;
    return WAVE_OK;
}

void PortAudioWaveOutDevice::prepare(WaveHeader&) {}

void PortAudioWaveOutDevice::write(WaveHeader& header)
{
    queue.write(header);
    // A reset stopped the stream; writing again resumes it, as a reset device
    // plays what it is given next.
    if (stream && !running) {
        waitingBytes += header.bufferLength;
        if (waitingBytes >= startBytes)
            startStream();
    }
}

void PortAudioWaveOutDevice::startStream()
{
    running = Pa_StartStream(asStream(stream)) == paNoError;
    if (running)
        waitingBytes = 0;
}

void PortAudioWaveOutDevice::reset()
{
    // Aborting returns only once the callback has finished and will not run
    // again, so the queue is ours to empty.
    if (stream && running)
        Pa_AbortStream(asStream(stream));
    running = false;
    waitingBytes = 0;
    // The count of rendered bytes starts again with the next stream, and so
    // does the clock's anchor: the callback is not running to race this.
    heardOrigin.store(NOT_YET, std::memory_order_relaxed);
    queue.returnAll();
}

void PortAudioWaveOutDevice::unprepare(WaveHeader&) {}

void PortAudioWaveOutDevice::close()
{
    if (stream) {
        Pa_CloseStream(asStream(stream));
        stream = nullptr;
    }
    running = false;
    waitingBytes = 0;
    heardOrigin.store(NOT_YET, std::memory_order_relaxed);
    queue.returnAll();
}

bool PortAudioWaveOutDevice::failed()
{
    return stoppedOnItsOwn(stream, running);
}

void PortAudioWaveOutDevice::markHeard()
{
    // Less than START_SECONDS written: all there is to play is queued by now.
    if (stream && !running && waitingBytes > 0)
        startStream();
    // Relaxed: the anchor guards no data; the headers it marks were handed
    // over through the queue's own release and acquire. A stale anchor is
    // only a less exact one.
    const std::int64_t origin = heardOrigin.load(std::memory_order_relaxed);
    if (origin == NOT_YET || bytesPerSecond == 0)
        return;
    const std::int64_t since = steadyNanoseconds() - origin;
    if (since <= 0)
        return;
    queue.markPlayed(static_cast<std::uint64_t>(static_cast<double>(since) * 1e-9 * bytesPerSecond));
}

void PortAudioWaveOutDevice::renderFrames(void* out, unsigned long frames, double ahead)
{
    const std::uint64_t before = queue.renderedBytes();
    queue.render(static_cast<std::byte*>(out), frames * bytesPerFrame);
    // This buffer's first byte, the before-th of the stream, is heard ahead
    // seconds from now; so the stream's first byte is heard at origin, and
    // byte n at origin + n / bytesPerSecond. Each callback moves the anchor
    // to what the host says now, which also takes in any gap the host played.
    const double delay = ahead >= 0 && ahead < 10 ? ahead : fallbackDelay;
    const double offset = delay - static_cast<double>(before) / bytesPerSecond;
    // Relaxed: see markHeard.
    heardOrigin.store(steadyNanoseconds() + std::llround(offset * 1e9), std::memory_order_relaxed);
}

PortAudioWaveInDevice::PortAudioWaveInDevice(std::shared_ptr<PortAudioSession> s)
    : session(std::move(s))
{
}

PortAudioWaveInDevice::~PortAudioWaveInDevice()
{
    close();
}

int PortAudioWaveInDevice::open(const WaveFormat& format, WaveInCallback cb, void* inst)
{
    if (stream)
        return WAVE_ERR_FAILED;  // opened twice: no retry will help
    PaStreamParameters params{};
    const int described = describeDevice(*session, session->ok() ? Pa_GetDefaultInputDevice() : paNoDevice,
                                          format, true, params);
    if (described != WAVE_OK)
        return noteMissing(*session, described);
    // Set before the stream exists: its thread starts only with Pa_StartStream.
    bytesPerFrame = format.blockAlign;
    callback = cb;
    instance = inst;
    PaStream* opened = nullptr;
    const PaError error = Pa_OpenStream(&opened, &params, nullptr, format.samplesPerSec,
                                        INPUT_FRAMES_PER_BUFFER, paNoFlag, &inputCallback, this);
    if (error != paNoError) {
        callback = nullptr;
        instance = nullptr;
        return noteMissing(*session, waveResultOf(error));
    }
    stream = opened;
    return WAVE_OK;
}

void PortAudioWaveInDevice::prepare(WaveHeader&) {}

void PortAudioWaveInDevice::addBuffer(WaveHeader& header)
{
    queue.add(header);
}

int PortAudioWaveInDevice::start()
{
    if (!stream)
        return WAVE_ERR_FAILED;
    if (running)
        return WAVE_OK;
    const int result = waveResultOf(Pa_StartStream(asStream(stream)));
    running = result == WAVE_OK;
    return result;
}

void PortAudioWaveInDevice::reset()
{
    if (stream && running)
        Pa_AbortStream(asStream(stream));
    running = false;
    // The callback has stopped for good, so handing back the queued buffers
    // here, on the interface thread, cannot overlap it.
    queue.returnAll(this, callback, instance);
}

void PortAudioWaveInDevice::stop()
{
    if (stream && running)
        Pa_StopStream(asStream(stream));
    running = false;
}

void PortAudioWaveInDevice::unprepare(WaveHeader&) {}

void PortAudioWaveInDevice::close()
{
    if (stream) {
        Pa_CloseStream(asStream(stream));
        stream = nullptr;
    }
    running = false;
    callback = nullptr;
    instance = nullptr;
}

bool PortAudioWaveInDevice::failed()
{
    return stoppedOnItsOwn(stream, running);
}

void PortAudioWaveInDevice::captureFrames(const void* in, unsigned long frames)
{
    queue.capture(static_cast<const std::byte*>(in), frames * bytesPerFrame, this, callback, instance);
}

std::unique_ptr<WaveBackend> makePortAudioBackend()
{
    return std::make_unique<PortAudioWaveBackend>();
}

}  // namespace mirvane
