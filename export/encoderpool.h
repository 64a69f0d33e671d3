#pragma once

// MP3 encoders on worker threads: the stream is cut into segments, each
// encoded by its own LAME on whichever worker is free, while the interface
// thread goes on building the movie. Segments may overlap, so that a new
// encoder warms up on the sound before its cut and the old one sees the sound
// after it. Segments are fed and taken back in order by one thread, the
// owner; only the workers run elsewhere.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mirvane {

class EncoderPool {
public:
    explicit EncoderPool(int workers);
    int workers() const { return static_cast<int>(workers_.size()); }
    ~EncoderPool();  // stops the workers and waits for them; what was fed is dropped
    EncoderPool(const EncoderPool&) = delete;
    EncoderPool& operator=(const EncoderPool&) = delete;

    // Starts the next segment. dropSamples: its stream's leading whole frames
    // that hold so many samples are dropped, as the segment before keeps them.
    void open(long long dropSamples = 0);
    // Goes to every open segment. Waits while more than the pool's backlog of
    // samples is still unencoded.
    void feed(const std::int16_t* samples, std::size_t count);
    // No more samples for the oldest open segment. keepSamples: how much of
    // its stream to keep, in whole frames after those dropped; negative keeps
    // the rest.
    void close(long long keepSamples);
    // The oldest segment not yet taken, its stream cut to what it keeps, or
    // false while it is still being encoded (at once, unless wait is set).
    bool takeFinished(std::vector<std::uint8_t>* stream, bool wait);
    // The latency of the pool's streams, as each segment's encoder has it.
    static int latency();

private:
    struct Segment {
        std::deque<std::vector<std::int16_t>> input;  // fed, not yet handed to the encoder
        std::vector<std::uint8_t> output;
        long long drop = 0;
        long long keep = -1;
        bool closed = false;
        bool started = false;
        bool done = false;
    };
    void work();
    void encode(Segment& s, std::unique_lock<std::mutex>& lock);
    Segment* oldestOpen();

    std::mutex mutex_;
    std::condition_variable work_;      // workers: input, a new segment or the stop
    std::condition_variable progress_;  // owner: samples encoded, a segment done
    std::deque<std::unique_ptr<Segment>> segments_;  // from the oldest not yet taken
    std::size_t backlog_ = 0;                        // samples fed, not yet encoded
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace mirvane
