/*
 * OnFrame turns the held finger's offset into a tilt, and Write alone stores it, sets both axes
 * and places the handle.
 */
#include "engine/kits/joystick_stick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/joystick_axes.h"

namespace ih {

void VirtualStick::OnFrame() {
    const UiRect rect = RectOf(*entity());
    // Read before Update, which clears the hold on release; otherwise the axes would keep their
    // last tilt.
    const bool wasHeld = press_.held();
    Vec2 at{0};
    if (!press_.Update(world(), rect, at)) {
        if (wasHeld) Write({0, 0});
        return;
    }
    float r = radius > 0 ? radius : 0.5f * std::min(rect.width, rect.height);
    // Keeps an empty rectangle from causing a division by zero.
    if (!(r > 0)) r = 1;
    Vec2 v = (at - rect.center()) / r;
    const float len = glm::length(v);
    // With radius 100, a finger 150 pixels to the right gives 1.5, cut to 1 with its direction
    // kept. An offset of 4 pixels gives 0.04, which the default dead zone turns into 0.
    if (len > 1) v /= len;
    if (len < deadZone) v = {0, 0};
    Write(v);
}

void VirtualStick::OnDisable() {
    // A stick that goes away lets go of its axes.
    if (press_.held()) Write({0, 0});
    press_.Release();
}

void VirtualStick::Write(const Vec2& v) {
    value_ = v;
    joystick::SetAxis(world(), horizontalAxis, v.x);
    joystick::SetAxis(world(), verticalAxis, v.y);
    if (RectTransform* h = handle.get()) {
        // The home is taken once, before the first move, so offsets start from the resting place
        // and do not add up.
        if (!homeKnown_) {
            handleHome_ = h->anchoredPosition;
            homeKnown_ = true;
        }
        const UiRect rect = RectOf(*entity());
        const float r = radius > 0 ? radius : 0.5f * std::min(rect.width, rect.height);
        h->anchoredPosition = handleHome_ + v * r;
    }
}

}  // namespace ih
