#pragma once

// A queue between two threads of the video export that holds only so many
// items: the producer waits while it is full, so a slow stage holds back the
// stages before it instead of letting their work pile up in memory.
//
// The producer closes it after its last item; stop(), from either side or
// from a third thread, ends it at once, items and all, and wakes everyone.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace mirvane {

template <typename T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}

    // Producer. Waits for room; false (the item dropped) once stopped.
    bool push(T item)
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || items_.size() < capacity_; });
        if (stopped_)
            return false;
        items_.push_back(std::move(item));
        filled_.notify_one();
        return true;
    }

    // Producer. Waits at most `patience` for room: false, the item kept, when
    // there was none or the queue stopped.
    bool pushWithin(T& item, std::chrono::milliseconds patience)
    {
        std::unique_lock lock(mutex_);
        if (!room_.wait_for(lock, patience, [&] { return stopped_ || items_.size() < capacity_; }) || stopped_)
            return false;
        items_.push_back(std::move(item));
        filled_.notify_one();
        return true;
    }

    // Producer: no more items; the consumer still takes those queued.
    void close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        filled_.notify_all();
    }

    // Consumer. Waits for the next item; none once closed and empty, or stopped.
    std::optional<T> pop()
    {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return stopped_ || closed_ || !items_.empty(); });
        if (stopped_ || items_.empty())
            return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        room_.notify_one();
        return item;
    }

    // Whether it was stopped rather than closed and emptied.
    bool stopped()
    {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    void stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        items_.clear();
        room_.notify_all();
        filled_.notify_all();
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable room_;    // the producer: an item taken, or the stop
    std::condition_variable filled_;  // the consumer: an item, the close or the stop
    std::deque<T> items_;
    bool closed_ = false;
    bool stopped_ = false;
};

}  // namespace mirvane
