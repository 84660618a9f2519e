#pragma once
// The clocks of a world. Game time advances by the real frame length times the time scale;
// real time always advances. Waits are in game time unless they say real time.
#include <cstdint>

namespace ih {

struct Time {
    double time = 0;              // game time since start, seconds
    float deltaTime = 0;          // this frame's game-time length (the fixed step inside one)
    float unscaledDeltaTime = 0;  // this frame's real length
    double realtime = 0;          // real time since start, seconds
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    uint64_t frameCount = 0;
    int maxStepsPerFrame = 8;     // physics catch-up is bounded
};

}  // namespace ih
