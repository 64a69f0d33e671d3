#pragma once

// MP3 encoders on worker threads: the stream is cut into segments, each
// encoded by its own LAME on whichever worker is free, while the interface
// thread goes on building the movie. Segments may overlap, so that a new
// encoder warms up on the sound before its cut and the old one sees the sound
// after it. Segments are fed and taken back in order by one thread, the
// owner; only the workers run elsewhere.
//
// The owner gathers a segment's samples and hands them over in pieces of
// seconds, not frames: a worker wakes once a piece, and the owner waits for
// the workers only when a piece finds the backlog full.

#include <atomic>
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
    // Starts no thread yet: one for each segment that finds no worker free,
    // up to maxWorkers.
    explicit EncoderPool(int maxWorkers);
    ~EncoderPool();  // stops the workers and waits for them; what was fed is dropped
    EncoderPool(const EncoderPool&) = delete;
    EncoderPool& operator=(const EncoderPool&) = delete;

    // Owner only, as is everything below. Threads started so far; none when
    // the system had none to give for the first segment.
    int workers() const { return static_cast<int>(workers_.size()); }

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
        std::vector<std::int16_t> gathering;  // owner only: fed, not yet handed over
        // Under the pool's lock:
        std::deque<std::vector<std::int16_t>> input;  // handed over, not yet encoded
        std::condition_variable handed;               // its worker: input, the close or the stop
        long long drop = 0;
        long long keep = -1;
        bool closed = false;  // written by the owner only, so it reads it without the lock
        bool started = false;
        // Set by the worker once output is final; release, so that the owner,
        // who reads it with acquire and without the lock, sees that output.
        std::atomic<bool> done{false};
        std::vector<std::uint8_t> output;
    };
    void handOver(Segment& s, bool closing);
    void startWorkerIfNeeded();
    void work();
    void encode(Segment& s, std::unique_lock<std::mutex>& lock);

    const int maxWorkers_;
    std::mutex mutex_;
    std::condition_variable work_;      // idle workers: a new segment or the stop
    std::condition_variable progress_;  // owner: samples encoded, a segment done
    // From the oldest not yet taken. Changed by the owner under the lock, so
    // the owner reads it without.
    std::deque<std::unique_ptr<Segment>> segments_;
    // Under the lock:
    std::size_t backlog_ = 0;  // samples handed over, not yet encoded
    int idle_ = 0;             // workers waiting for a segment
    int unstarted_ = 0;        // segments no worker has taken yet
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace mirvane
