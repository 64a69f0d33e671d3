#include "app/heartbeattimer.h"

namespace mirvane {

HeartbeatTimer::HeartbeatTimer()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(PERIOD_MS);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // A copy: the callback may stop this timer and start it for another lecture.
        const std::function<void()> callback = callback_;
        if (callback)
            callback();
        if (after_)
            after_();
    });
}

void HeartbeatTimer::start(std::function<void()> callback)
{
    callback_ = std::move(callback);
    timer_.start();
}

void HeartbeatTimer::stop()
{
    timer_.stop();
    callback_ = nullptr;
}

}  // namespace mirvane
