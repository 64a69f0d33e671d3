#include "audio/pulsewavedevice.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <utility>

namespace mirvane {

namespace {

// The output stream holds 0.2 s: a loaded machine can be late that long
// without a gap, and since the first buffers are written before the stream
// runs, the size does not delay the start.
constexpr double OUTPUT_TARGET_SECONDS = 0.2;
// Recorded sound arrives one chunk (0.1 s) at a time.
constexpr std::uint32_t RECORD_FRAGMENT_BYTES = 4410;
// The clock is looked at when the next buffer's last byte is due, and at
// least this often (usec), which also tops the stream up after a stall.
constexpr pa_usec_t POLL_USEC = 20 * PA_USEC_PER_MSEC;
constexpr pa_usec_t MIN_WAIT_USEC = 1 * PA_USEC_PER_MSEC;
// A report on the stream's timing older than this is renewed. Between two the
// clock is carried on by the local time, which drifts from the card's and
// cannot see an underrun; libpulse's own renewals grow to seconds apart.
constexpr pa_usec_t TIMING_RENEW_USEC = 100 * PA_USEC_PER_MSEC;
// Until a report says the stream plays, it may begin any moment.
constexpr pa_usec_t STARTING_RENEW_USEC = 10 * PA_USEC_PER_MSEC;

bool describeSpec(const WaveFormat& format, pa_sample_spec& spec)
{
    if (format.formatTag != 1 || format.bitsPerSample != 16 || format.channels == 0
        || format.blockAlign != 2 * format.channels)
        return false;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = format.samplesPerSec;
    spec.channels = static_cast<std::uint8_t>(format.channels);
    return format.channels <= PA_CHANNELS_MAX && pa_sample_spec_valid(&spec);
}

// Keeps the retry rule meaningful: a busy device is worth another try, a
// missing one is not.
int waveResultOfPulse(int error)
{
    switch (error) {
    case PA_ERR_BUSY:
        return WAVE_ERR_ALLOCATED;
    case PA_ERR_NOENTITY:
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
        return WAVE_ERR_NO_DEVICE;
    case PA_ERR_NOTSUPPORTED:
        return WAVE_ERR_NOT_SUPPORTED;
    default:
        return WAVE_ERR_FAILED;
    }
}

// Loop thread: wakes whoever waits for a state change or an operation.
void signalLoop(PulseConnection* connection)
{
    connection->signal();
}

void onStreamState(pa_stream*, void* userdata)
{
    signalLoop(static_cast<PulseConnection*>(userdata));
}

void onSuccess(pa_stream*, int, void* userdata)
{
    signalLoop(static_cast<PulseConnection*>(userdata));
}

// Waits, lock held, until the stream is ready or has failed. Returns the result code.
int awaitReady(PulseConnection& connection, pa_stream* stream)
{
    pa_stream_state_t state;
    while ((state = pa_stream_get_state(stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(state)
           && connection.alive())
        connection.wait();
    if (state == PA_STREAM_READY)
        return WAVE_OK;
    if (!connection.alive())
        return WAVE_ERR_NO_DEVICE;
    return waveResultOfPulse(pa_context_errno(connection.context()));
}

// Loop thread. Only bytes move here: no allocation of ours, no lock of ours.
void onWritable(pa_stream*, size_t, void* self)
{
    static_cast<PulseWaveOutDevice*>(self)->fill();
}

void onOutputTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    static_cast<PulseWaveOutDevice*>(self)->fill();
}

void onUncorked(pa_stream*, int, void* self)
{
    // fill() also asks for a report: the one from before the uncork knows
    // nothing of the card.
    static_cast<PulseWaveOutDevice*>(self)->fill();
}

void onTimingUpdated(pa_stream*, int, void* self)
{
    static_cast<PulseWaveOutDevice*>(self)->timingUpdated();
}

void onReadable(pa_stream*, size_t, void* self)
{
    static_cast<PulseWaveInDevice*>(self)->take();
}

// Interface thread: a connection now, or why there is none.
int ensureConnected(std::unique_ptr<PulseConnection>& connection)
{
    if (connection && !connection->alive())
        connection.reset();
    if (!connection)
        connection = PulseConnection::connect();
    return connection ? WAVE_OK : WAVE_ERR_NO_DEVICE;
}

// Interface thread: the server went away (killed, or its socket closed), or
// it failed or killed the stream (its device removed, the stream moved to none).
bool streamBroken(PulseConnection* connection, pa_stream* stream)
{
    if (!connection)
        return false;
    PulseLock lock(*connection);
    return !connection->alive() || (stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)));
}

class PulseWaveBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override { return std::make_unique<PulseWaveOutDevice>(); }
    std::unique_ptr<WaveInDevice> createInput() override { return std::make_unique<PulseWaveInDevice>(); }
};

}  // namespace

PulseWaveOutDevice::PulseWaveOutDevice(std::unique_ptr<PulseConnection> c) : connection(std::move(c))
{
    // The stream's clock says what has been heard; see updateHeard.
    queue.useDeviceClock();
}

PulseWaveOutDevice::~PulseWaveOutDevice()
{
    close();
}

int PulseWaveOutDevice::open(const WaveFormat& format)
{
    if (stream)
        return WAVE_ERR_FAILED;  // opened twice: no retry will help
    pa_sample_spec spec{};
    if (!describeSpec(format, spec))
        return WAVE_ERR_BAD_FORMAT;
    rate = spec.rate;
    channels = spec.channels;
    bytesPerSecond = static_cast<std::uint32_t>(pa_bytes_per_second(&spec));
    if (const int connected = ensureConnected(connection); connected != WAVE_OK)
        return connected;
    return connectStream();
}

// Interface thread.
int PulseWaveOutDevice::connectStream()
{
    const pa_sample_spec spec{PA_SAMPLE_S16LE, rate, static_cast<std::uint8_t>(channels)};
    PulseLock lock(*connection);
    stream = pa_stream_new(connection->context(), "Playback", &spec, nullptr);
    if (!stream)
        return waveResultOfPulse(pa_context_errno(connection->context()));
    pa_stream_set_state_callback(stream, &onStreamState, connection.get());
    pa_stream_set_write_callback(stream, &onWritable, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(
        static_cast<pa_usec_t>(OUTPUT_TARGET_SECONDS * PA_USEC_PER_SEC), &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // Corked until the first buffer is written, so that the sound does not
    // begin behind silence. What has been heard is worked out from the
    // server's timing reports (heardBytes), not from libpulse's interpolated
    // clock: that one runs on from the uncork while the stream still fills
    // its prebuffer, and then, kept from going back, stands still for as long
    // as it ran ahead (0.1 s and more on a card that starts up empty).
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_AUTO_TIMING_UPDATE
                                                      | PA_STREAM_ADJUST_LATENCY);
    int result = WAVE_OK;
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
        result = waveResultOfPulse(pa_context_errno(connection->context()));
    else
        result = awaitReady(*connection, stream);
    if (result != WAVE_OK) {
        dropStream();
        return result;
    }
    timer = pa_context_rttime_new(connection->context(), pa_rtclock_now() + POLL_USEC, &onOutputTimer, this);
    started = false;
    return WAVE_OK;
}

// Lock held (or the loop's thread stopped).
void PulseWaveOutDevice::dropStream()
{
    if (timing) {
        pa_operation_cancel(timing);
        pa_operation_unref(timing);
        timing = nullptr;
    }
    if (timer) {
        connection->api()->time_free(timer);
        timer = nullptr;
    }
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
}

void PulseWaveOutDevice::prepare(WaveHeader&) {}

void PulseWaveOutDevice::write(WaveHeader& header)
{
    queue.write(header);
    // A reset dropped the stream; writing again plays on a new one, as a
    // reset device plays what it is given next.
    if (!stream && connection && rate != 0 && connectStream() != WAVE_OK)
        return;
    if (stream && !started) {
        PulseLock lock(*connection);
        // The stream takes what is queued by then and starts with it.
        if (pa_operation* op = pa_stream_cork(stream, 0, &onUncorked, this))
            pa_operation_unref(op);
        started = true;
    }
}

void PulseWaveOutDevice::reset()
{
    if (connection) {
        PulseLock lock(*connection);
        dropStream();
    }
    // No callback of the dropped stream runs any more, and the lock we held
    // orders everything the last one did before what follows.
    queue.returnAll();
    started = false;
}

void PulseWaveOutDevice::unprepare(WaveHeader&) {}

void PulseWaveOutDevice::close()
{
    reset();
    connection.reset();
    rate = 0;
}

bool PulseWaveOutDevice::failed()
{
    return streamBroken(connection.get(), stream);
}

// Loop thread, lock held.
void PulseWaveOutDevice::fill()
{
    if (!stream)
        return;
    std::size_t want = pa_stream_writable_size(stream);
    if (want == static_cast<std::size_t>(-1))
        want = 0;
    const std::size_t frame = 2u * channels;
    while (want >= frame) {
        void* buffer = nullptr;
        std::size_t length = want;
        if (pa_stream_begin_write(stream, &buffer, &length) < 0 || !buffer)
            break;
        length -= length % frame;
        const std::size_t copied = queue.renderQueued(static_cast<std::byte*>(buffer), length);
        if (copied == 0) {
            pa_stream_cancel_write(stream);
            break;
        }
        pa_stream_write(stream, buffer, copied, nullptr, 0, PA_SEEK_RELATIVE);
        want -= std::min(want, copied);
    }
    updateHeard();
}

// Loop thread, lock held.
bool PulseWaveOutDevice::heardBytes(std::uint64_t& heard) const
{
    const pa_sample_spec spec{PA_SAMPLE_S16LE, rate, static_cast<std::uint8_t>(channels)};
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (!info || info->read_index < 0)
        return false;
    // The server had taken read_index bytes from the stream when it reported,
    // and held sink_usec of them in the card; from then on, if it was
    // playing, the card has played on in real time. Counted from the stream's
    // first byte, which is our first rendered byte; below 0 the card is still
    // playing what it held before the stream began.
    pa_usec_t usec = pa_bytes_to_usec(static_cast<std::uint64_t>(info->read_index), &spec);
    if (info->playing)
        usec += pa_timeval_age(&info->timestamp);
    heard = usec > info->sink_usec ? pa_usec_to_bytes(usec - info->sink_usec, &spec) : 0;
    return true;
}

// Loop thread, lock held. One report at a time.
void PulseWaveOutDevice::requestTiming()
{
    if (timing || !stream)
        return;
    timing = pa_stream_update_timing_info(stream, &onTimingUpdated, this);
}

// Loop thread, lock held.
void PulseWaveOutDevice::timingUpdated()
{
    if (timing) {
        pa_operation_unref(timing);
        timing = nullptr;
    }
    if (stream)
        updateHeard();
}

// Loop thread, lock held.
void PulseWaveOutDevice::updateHeard()
{
    std::uint64_t played = 0;
    if (heardBytes(played))
        queue.markPlayed(played);
    // A stream that was not playing at the last report may be by now, and an
    // old report misses what the card did since: ask again.
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    const pa_usec_t age = info ? pa_timeval_age(&info->timestamp) : 0;
    if (!info || (!info->playing && age > STARTING_RENEW_USEC) || age > TIMING_RENEW_USEC)
        requestTiming();
    pa_usec_t wait = POLL_USEC;
    std::uint64_t next = 0;
    if (queue.nextHeardAt(next) && next > played)
        wait = std::min<pa_usec_t>(wait, (next - played) * PA_USEC_PER_SEC / bytesPerSecond);
    if (timer)
        pa_context_rttime_restart(connection->context(), timer, pa_rtclock_now() + std::max(wait, MIN_WAIT_USEC));
}

PulseWaveInDevice::PulseWaveInDevice(std::unique_ptr<PulseConnection> c) : connection(std::move(c)) {}

PulseWaveInDevice::~PulseWaveInDevice()
{
    close();
}

int PulseWaveInDevice::open(const WaveFormat& format, WaveInCallback cb, void* inst)
{
    if (stream)
        return WAVE_ERR_FAILED;  // opened twice: no retry will help
    pa_sample_spec spec{};
    if (!describeSpec(format, spec))
        return WAVE_ERR_BAD_FORMAT;
    if (const int connected = ensureConnected(connection); connected != WAVE_OK)
        return connected;
    // Set before the stream exists; its callbacks begin only when it is uncorked.
    callback = cb;
    instance = inst;
    PulseLock lock(*connection);
    stream = pa_stream_new(connection->context(), "Recording", &spec, nullptr);
    if (!stream)
        return waveResultOfPulse(pa_context_errno(connection->context()));
    pa_stream_set_state_callback(stream, &onStreamState, connection.get());
    pa_stream_set_read_callback(stream, &onReadable, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = RECORD_FRAGMENT_BYTES;
    // Corked until start, so the recording begins at R and not at the open.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    int result = WAVE_OK;
    if (pa_stream_connect_record(stream, nullptr, &attr, flags) < 0)
        result = waveResultOfPulse(pa_context_errno(connection->context()));
    else
        result = awaitReady(*connection, stream);
    if (result != WAVE_OK) {
        dropStream();
        callback = nullptr;
        instance = nullptr;
    }
    return result;
}

// Lock held.
void PulseWaveInDevice::dropStream()
{
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
}

void PulseWaveInDevice::prepare(WaveHeader&) {}

void PulseWaveInDevice::addBuffer(WaveHeader& header)
{
    queue.add(header);
}

int PulseWaveInDevice::start()
{
    if (!stream)
        return WAVE_ERR_FAILED;
    PulseLock lock(*connection);
    return connection->finish(pa_stream_cork(stream, 0, &onSuccess, connection.get())) ? WAVE_OK
                                                                                        : WAVE_ERR_FAILED;
}

void PulseWaveInDevice::reset()
{
    if (connection) {
        PulseLock lock(*connection);
        dropStream();
    }
    // The dropped stream's callbacks are over; handing back the queued
    // buffers here, on the interface thread, cannot overlap them.
    queue.returnAll(this, callback, instance);
}

void PulseWaveInDevice::stop() {}

void PulseWaveInDevice::unprepare(WaveHeader&) {}

void PulseWaveInDevice::close()
{
    if (connection) {
        PulseLock lock(*connection);
        dropStream();
    }
    connection.reset();
    callback = nullptr;
    instance = nullptr;
}

bool PulseWaveInDevice::failed()
{
    return streamBroken(connection.get(), stream);
}

// Loop thread, lock held. Only bytes move here.
void PulseWaveInDevice::take()
{
    while (stream && pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t length = 0;
        if (pa_stream_peek(stream, &data, &length) < 0 || length == 0)
            break;
        // No data with a length is a hole in the recording: it counts as silence.
        queue.capture(static_cast<const std::byte*>(data), length, this, callback, instance);
        pa_stream_drop(stream);
    }
}

std::unique_ptr<WaveBackend> makePulseBackend()
{
    return std::make_unique<PulseWaveBackend>();
}

}  // namespace mirvane
