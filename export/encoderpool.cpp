#include "export/encoderpool.h"

#include "export/exportcheck.h"
#include "export/mp3blocks.h"
#include "export/mp3encoder.h"

#include <system_error>

namespace mirvane {

namespace {

// A quarter of an hour of sound (40 MB) may wait for the encoders: enough
// for the interface thread to run a board or two ahead of them, so that they
// all work on a lecture of many boards.
constexpr std::size_t MAX_BACKLOG = 22050 * 900;
// What the owner hands over at a time: five seconds of sound. Handed over a
// frame at a time, every frame woke a worker and, once the backlog was full,
// the owner too; past four workers they spent more time waking each other
// than encoding.
constexpr std::size_t PIECE = 22050 * 5;

}  // namespace

EncoderPool::EncoderPool(int maxWorkers) : maxWorkers_(maxWorkers) {}

EncoderPool::~EncoderPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& s : segments_)
            s->handed.notify_all();
    }
    work_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

int EncoderPool::latency()
{
    return Mp3Encoder().latency();
}

void EncoderPool::open(long long dropSamples)
{
    auto s = std::make_unique<Segment>();
    s->drop = dropSamples;
    std::lock_guard lock(mutex_);
    segments_.push_back(std::move(s));
    ++unstarted_;
    startWorkerIfNeeded();
}

// With the lock held. A thread only for a segment that no idle worker will
// take, so that there are never more threads than segments.
void EncoderPool::startWorkerIfNeeded()
{
    if (unstarted_ <= idle_ || workers() >= maxWorkers_) {
        work_.notify_one();
        return;
    }
    // A process short of address space may get none; the workers there are
    // take the segment in turn.
    try {
        workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        work_.notify_one();
    }
}

void EncoderPool::feed(const std::int16_t* samples, std::size_t count)
{
    bool any = false;
    for (const auto& s : segments_) {
        if (s->closed)
            continue;
        any = true;
        s->gathering.insert(s->gathering.end(), samples, samples + count);
        if (s->gathering.size() >= PIECE)
            handOver(*s, false);
    }
    EXPORT_CHECK(any);
}

void EncoderPool::close(long long keepSamples)
{
    for (const auto& s : segments_)
        if (!s->closed) {
            s->keep = keepSamples;
            handOver(*s, true);
            return;
        }
    EXPORT_CHECK(!"a segment is open");
}

void EncoderPool::handOver(Segment& s, bool closing)
{
    const std::size_t n = s.gathering.size();
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return backlog_ <= MAX_BACKLOG; });
    if (n > 0) {
        s.input.push_back(std::move(s.gathering));
        backlog_ += n;
    }
    s.closed = closing;
    s.handed.notify_one();
    lock.unlock();
    s.gathering = {};
    if (!closing)
        s.gathering.reserve(PIECE + 22050);
}

bool EncoderPool::takeFinished(std::vector<std::uint8_t>* stream, bool wait)
{
    if (segments_.empty())
        return false;
    Segment& front = *segments_.front();
    if (!front.done.load(std::memory_order_acquire)) {
        if (!wait)
            return false;
        std::unique_lock lock(mutex_);
        progress_.wait(lock, [&] { return front.done.load(std::memory_order_acquire); });
    }
    std::unique_ptr<Segment> s;
    {
        std::lock_guard lock(mutex_);
        s = std::move(segments_.front());
        segments_.pop_front();
    }
    // Nothing kept: the stream may not even reach past what it drops.
    if (s->keep == 0) {
        stream->clear();
        return true;
    }
    const std::uint8_t* data = s->output.data();
    const std::size_t size = s->output.size();
    const std::size_t from = mp3BytesHolding(data, size, s->drop);
    const std::size_t to = s->keep < 0 ? size : from + mp3BytesHolding(data + from, size - from, s->keep);
    stream->assign(data + from, data + to);
    return true;
}

void EncoderPool::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        Segment* next = nullptr;
        ++idle_;
        work_.wait(lock, [&] {
            for (const auto& s : segments_)
                if (!s->started) {
                    next = s.get();
                    return true;
                }
            return stopping_;
        });
        --idle_;
        if (stopping_)
            return;
        next->started = true;
        --unstarted_;
        encode(*next, lock);
        if (stopping_)
            return;
    }
}

// Runs with the lock held, and lets go of it while LAME works.
void EncoderPool::encode(Segment& s, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    Mp3Encoder encoder;
    std::vector<std::uint8_t> output;
    std::deque<std::vector<std::int16_t>> pieces;
    lock.lock();
    for (;;) {
        s.handed.wait(lock, [&] { return stopping_ || s.closed || !s.input.empty(); });
        if (stopping_)
            return;
        if (s.input.empty())
            break;  // closed and all of it encoded
        pieces.swap(s.input);
        lock.unlock();
        std::size_t n = 0;
        for (const std::vector<std::int16_t>& piece : pieces) {
            encoder.encode(piece.data(), static_cast<int>(piece.size()), output);
            n += piece.size();
        }
        pieces.clear();
        lock.lock();
        backlog_ -= n;
        progress_.notify_one();
    }
    lock.unlock();
    encoder.flush(output);
    s.output = std::move(output);
    lock.lock();
    s.done.store(true, std::memory_order_release);
    progress_.notify_one();
}

}  // namespace mirvane
