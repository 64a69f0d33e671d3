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
// What a worker takes at a time: a second of sound.
constexpr std::size_t BATCH = 22050;

}  // namespace

EncoderPool::EncoderPool(int workers)
{
    // As many as the system lets us start; a process short of address space may get none.
    try {
        for (int i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
}

EncoderPool::~EncoderPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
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
    {
        std::lock_guard lock(mutex_);
        segments_.push_back(std::make_unique<Segment>());
        segments_.back()->drop = dropSamples;
    }
    work_.notify_all();
}

EncoderPool::Segment* EncoderPool::oldestOpen()
{
    for (const auto& s : segments_)
        if (!s->closed)
            return s.get();
    return nullptr;
}

void EncoderPool::feed(const std::int16_t* samples, std::size_t count)
{
    {
        std::unique_lock lock(mutex_);
        progress_.wait(lock, [&] { return backlog_ <= MAX_BACKLOG; });
        EXPORT_CHECK(oldestOpen() != nullptr);
        for (const auto& s : segments_)
            if (!s->closed) {
                s->input.emplace_back(samples, samples + count);
                backlog_ += count;
            }
    }
    work_.notify_all();
}

void EncoderPool::close(long long keepSamples)
{
    {
        std::lock_guard lock(mutex_);
        Segment* s = oldestOpen();
        EXPORT_CHECK(s != nullptr);
        s->keep = keepSamples;
        s->closed = true;
    }
    work_.notify_all();
}

bool EncoderPool::takeFinished(std::vector<std::uint8_t>* stream, bool wait)
{
    std::unique_lock lock(mutex_);
    if (segments_.empty())
        return false;
    if (wait)
        progress_.wait(lock, [&] { return segments_.front()->done; });
    if (!segments_.front()->done)
        return false;
    std::unique_ptr<Segment> s = std::move(segments_.front());
    segments_.pop_front();
    lock.unlock();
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
        work_.wait(lock, [&] {
            for (const auto& s : segments_)
                if (!s->started) {
                    next = s.get();
                    return true;
                }
            return stopping_;
        });
        if (!next)
            return;
        next->started = true;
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
    std::vector<std::int16_t> input;
    lock.lock();
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || s.closed || !s.input.empty(); });
        if (stopping_)
            return;
        if (s.input.empty())
            break;  // closed and all of it encoded
        while (!s.input.empty() && input.size() < BATCH) {
            input.insert(input.end(), s.input.front().begin(), s.input.front().end());
            s.input.pop_front();
        }
        lock.unlock();
        encoder.encode(input.data(), static_cast<int>(input.size()), output);
        const std::size_t n = input.size();
        input.clear();
        lock.lock();
        backlog_ -= n;
        progress_.notify_all();
    }
    lock.unlock();
    encoder.flush(output);
    lock.lock();
    s.output = std::move(output);
    s.done = true;
    progress_.notify_all();
}

}  // namespace mirvane
