#pragma once
// The hover eagle's commands: what the control panel makes of its two sticks each physics step.
#include <cstdint>
#include <vector>

namespace ironhawk {

enum class PressedKeyCode : int32_t {
    SpeedUpPressed = 0,
    SpeedDownPressed = 1,
    ForwardPressed = 2,
    BackPressed = 3,
    LeftPressed = 4,
    RightPressed = 5,
    TurnLeftPressed = 6,
    TurnRightPressed = 7,
    ForwardRotate = 8,
    BackRotate = 9,
};

using PressedKeyCodes = std::vector<PressedKeyCode>;

}  // namespace ironhawk
