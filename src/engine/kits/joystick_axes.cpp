/*
 * Reads and writes the stick axes through the world's Input, which holds the values, so nothing is
 * stored here.
 */
#include "engine/kits/joystick_axes.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace ih::joystick {

float Axis(const World& w, Name axis) {
    const Input* in = w.GetSystem<Input>();
    return in ? in->GetAxis(axis) : 0.0f;
}

void SetAxis(World& w, std::string_view axis, float value) {
    Input* in = w.GetSystem<Input>();
    if (!in) return;
    // Refused before it reaches the shared axis, where the previous value stays in place.
    if (!std::isfinite(value)) {
        log::Warning("joystick: axis \"{}\" refused a non-finite value", axis);
        return;
    }
    in->SetAxis(axis, value);
}

Vec2 LeftStick(const World& w) {
    return {Axis(w, kHorizontal), Axis(w, kVertical)};
}
Vec2 RightStick(const World& w) {
    return {Axis(w, kH1), Axis(w, kV1)};
}

}  // namespace ih::joystick
