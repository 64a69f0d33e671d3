#pragma once

// The keyboard's Caps, Num and Scroll Lock state, where the window system
// tells it. Only the X server does among the platforms we run on; elsewhere
// (Wayland, offscreen) the state is unknown.

namespace mirvane {

struct LockState {
    bool known = false;
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

LockState currentLockState();

}  // namespace mirvane
