#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace ih {

bool Input::GetKey(Name key) const {
    auto it = keys_.find(key.id);
    return it != keys_.end() && it->second.now;
}
bool Input::GetKeyDown(Name key) const {
    auto it = keys_.find(key.id);
    return it != keys_.end() && it->second.now && !it->second.prev;
}
bool Input::GetKeyUp(Name key) const {
    auto it = keys_.find(key.id);
    return it != keys_.end() && !it->second.now && it->second.prev;
}
float Input::GetAxis(Name axis) const {
    auto it = axes_.find(axis.id);
    return it == axes_.end() ? 0.f : it->second;
}

void Input::SetKey(std::string_view key, bool down) {
    if (tap_) tap_->OnKey(key, down);
    KeyState& k = keys_[HashName(key)];
    k.pending = down;
    // A press and release between two frames still counts as a press next frame.
    if (down && !k.now) pressedBetween_.push_back(HashName(key));
}

void Input::SetAxis(std::string_view axis, float value) {
    const uint32_t id = HashName(axis);
    auto bad = std::find(badAxes_.begin(), badAxes_.end(), id);
    if (!std::isfinite(value)) {
        // A broken source repeats every frame: say it once until the axis reads well again.
        if (bad == badAxes_.end()) {
            log::Error("input: ignored a non-finite value for axis \"{}\"", axis);
            badAxes_.push_back(id);
        }
        return;
    }
    if (bad != badAxes_.end()) badAxes_.erase(bad);
    if (tap_) tap_->OnAxis(axis, value);
    axes_[id] = std::clamp(value, -1.f, 1.f);
}

void Input::OnFrameBegin() {
    for (auto& [id, k] : keys_) {
        k.prev = k.now;
        k.now = k.pending;
    }
    // A tap shorter than a frame: down this frame, up the next.
    for (uint32_t id : pressedBetween_) {
        KeyState& k = keys_[id];
        if (!k.now) {
            k.now = true;
            k.pending = false;
        }
    }
    pressedBetween_.clear();
    for (int b = 0; b < 3; ++b) {
        prevButtons_[b] = buttons_[b];
        buttons_[b] = pendingButtons_[b] || buttonTapped_[b];
        buttonTapped_[b] = false;
    }
    touches_ = pendingTouches_;
    for (Touch& t : pendingTouches_)
        if (t.phase == Touch::Phase::Began || t.phase == Touch::Phase::Moved) t.phase = Touch::Phase::Stationary;
    std::erase_if(pendingTouches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
}

}  // namespace ih
