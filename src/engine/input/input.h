#pragma once
// Input: keyboard keys (held, pressed this frame, released this frame), the pointer and its
// buttons, touches, the device back key (Escape on a desktop), and named virtual axes (the
// on-screen joysticks' "Horizontal", "Vertical", "H1", "V1"). Sources (a script now, a window
// later) feed it between frames; the frame samples it at its start.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/name.h"
#include "engine/core/system.h"
#include "engine/core/world.h"

namespace ih {

struct Touch {
    int id = 0;
    Vec2 position{0};
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

// Sees every value a source hands to the input, as it is handed over (a session recorder).
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void OnKey(std::string_view key, bool down) = 0;
    virtual void OnAxis(std::string_view axis, float value) = 0;  // finite values only
    virtual void OnPointer(const Vec2& p) = 0;
    virtual void OnPointerButton(int b, bool down) = 0;
    virtual void OnTouches(const std::vector<Touch>& t) = 0;
    virtual void OnScreenSize(const Vec2& s) = 0;
};

class Input : public System {
public:
    // --- Read by the game ---
    bool GetKey(Name key) const;
    bool GetKeyDown(Name key) const;
    bool GetKeyUp(Name key) const;
    bool BackPressed() const { return GetKeyDown("Escape"); }
    float GetAxis(Name axis) const;  // -1..1, 0 when unknown
    Vec2 pointerPosition() const { return pointer_; }
    bool GetPointerButton(int b) const { return b >= 0 && b < 3 && buttons_[b]; }
    bool GetPointerDown(int b) const { return b >= 0 && b < 3 && buttons_[b] && !prevButtons_[b]; }
    bool GetPointerUp(int b) const { return b >= 0 && b < 3 && !buttons_[b] && prevButtons_[b]; }
    const std::vector<Touch>& touches() const { return touches_; }
    Vec2 screenSize() const { return screen_; }

    // --- Fed by sources (between frames) ---
    void SetKey(std::string_view key, bool down);
    // -1..1; a value that is not finite is refused (logged) and the axis keeps its value.
    void SetAxis(std::string_view axis, float value);
    void SetPointer(const Vec2& p) {
        if (tap_) tap_->OnPointer(p);
        pointer_ = p;
    }
    void SetPointerButton(int b, bool down) {
        if (b < 0 || b >= 3) return;
        if (tap_) tap_->OnPointerButton(b, down);
        if (down && !buttons_[b]) buttonTapped_[b] = true;  // a press shorter than a frame still counts
        pendingButtons_[b] = down;
    }
    void SetTouches(std::vector<Touch> t) {
        if (tap_) tap_->OnTouches(t);
        pendingTouches_ = std::move(t);
    }
    void SetScreenSize(const Vec2& s) {
        if (tap_) tap_->OnScreenSize(s);
        screen_ = s;
    }
    // Null to remove; not owned.
    void SetTap(InputTap* t) { tap_ = t; }

    // Samples what the sources set: "pressed this frame" means since the last frame.
    void OnFrameBegin() override;

private:
    struct KeyState {
        bool pending = false, now = false, prev = false;
    };
    std::unordered_map<uint32_t, KeyState> keys_;
    std::vector<uint32_t> pressedBetween_;
    std::unordered_map<uint32_t, float> axes_;
    std::vector<uint32_t> badAxes_;  // refused a non-finite value, already logged
    Vec2 pointer_{0}, screen_{1280, 720};
    bool buttons_[3] = {}, prevButtons_[3] = {}, pendingButtons_[3] = {}, buttonTapped_[3] = {};
    std::vector<Touch> touches_, pendingTouches_;
    InputTap* tap_ = nullptr;
};

// The screen size in pixels: the world's Input, or 1280×720 without one (tools, tests).
inline Vec2 ScreenSizeOf(const World& w) {
    const Input* in = w.GetSystem<Input>();
    return in ? in->screenSize() : Vec2(1280, 720);
}

}  // namespace ih
