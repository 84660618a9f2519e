#pragma once
// The virtual joystick kit's axes. The left stick is "Horizontal"/"Vertical", the right one
// "H1"/"V1", each -1..1. They live in the world's Input, so every source feeds the same
// values: a script's axis step, an on-screen stick (VirtualStick), later a window or an
// autopilot. Readers never care which.
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/name.h"

namespace ih {

class World;

namespace joystick {

inline constexpr Name kHorizontal{"Horizontal"};
inline constexpr Name kVertical{"Vertical"};
inline constexpr Name kH1{"H1"};
inline constexpr Name kV1{"V1"};

// -1..1; 0 for an axis nobody set or a world without Input.
float Axis(const World& w, Name axis);
// Clamped to -1..1; a non-finite value is refused with a warning. Nothing without Input.
void SetAxis(World& w, std::string_view axis, float value);
// (Horizontal, Vertical) and (H1, V1).
Vec2 LeftStick(const World& w);
Vec2 RightStick(const World& w);

}  // namespace joystick
}  // namespace ih
