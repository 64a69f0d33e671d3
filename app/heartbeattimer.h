#pragma once

// The application-wide 75 ms heartbeat on the main window. A precise timer,
// since the play head is read from the sound device at each expiry and a
// coarse one would make the drawing lag by up to a tenth of a second.

#include "model/heartbeat.h"

#include <QTimer>

#include <functional>

namespace mirvane {

class HeartbeatTimer : public Heartbeat {
public:
    HeartbeatTimer();
    void start(std::function<void()> callback) override;
    void stop() override;
    bool running() const { return timer_.isActive(); }
    // Runs after every expiry's callback: the main window refreshes its
    // toolbar's enabling there, as the platform did when idle.
    void setAfterTick(std::function<void()> after) { after_ = std::move(after); }

private:
    QTimer timer_;
    std::function<void()> callback_;
    std::function<void()> after_;
};

}  // namespace mirvane
