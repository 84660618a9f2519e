#pragma once
// Window events to the input facility, between frames: keys by name, the keyboard's joystick
// axes, the mouse as the pointer (left button 0, right 1, middle 2), SDL touches as touches,
// and two on-screen sticks (bottom left: "Horizontal"/"Vertical", bottom right: "H1"/"V1")
// that a mouse or touch press inside them drags. A press a stick takes is not seen by the
// user interface. Positions are screen pixels, origin bottom left, like a script's.
#include <SDL_events.h>

#include <vector>

#include "app/window/keys.h"
#include "engine/core/math.h"

namespace ih {

class Input;

struct ScreenStick {
    static constexpr int kFree = -2;
    static constexpr int kMouse = -1;
    Vec2 center{0};
    float radius = 1;
    int owner = kFree;  // kMouse, a touch id, or kFree
    Vec2 value{0};      // inside the unit circle
    bool Press(int who, const Vec2& p);  // true when the press is inside and the stick was free
    bool Move(int who, const Vec2& p);   // true when `who` holds it
    bool Release(int who);
};

class PlayInput {
public:
    // Screen size in pixels and how many pixels a window coordinate is (high-density screens).
    void SetScreen(const Vec2& pixels, float pixelsPerPoint = 1);
    void Handle(const SDL_Event& e);
    // This frame's keys, axes, pointer and touches to the input facility.
    void Apply(Input& in);

    bool sticksShown = true;
    const ScreenStick& stick(int i) const { return sticks_[i]; }
    bool quitRequested() const { return quit_; }
    // F3 was pressed since the last call.
    bool TakeOverlayToggle() {
        const bool t = overlayToggle_;
        overlayToggle_ = false;
        return t;
    }

private:
    struct Finger {
        SDL_FingerID sdl = 0;
        int id = 0;
        Vec2 pos{0};
        bool began = true, moved = false, ended = false, stick = false;
    };
    Vec2 ToScreen(int x, int y) const;
    Vec2 FingerPos(float nx, float ny) const { return {nx * screen_.x, (1 - ny) * screen_.y}; }
    Finger* FindFinger(SDL_FingerID f);
    float Axis(int i) const;

    Vec2 screen_{1280, 720};
    float ppp_ = 1;
    ScreenStick sticks_[2];
    KeyAxes keys_;
    std::vector<std::pair<std::string, bool>> keyEvents_;
    Vec2 pointer_{0};
    bool buttons_[3] = {};
    bool mouseOnStick_ = false;
    std::vector<Finger> fingers_;
    float pushed_[4] = {};  // axes last given to Input
    Vec2 pushedPointer_{0};
    bool pushedButtons_[3] = {};
    bool quit_ = false, overlayToggle_ = false;
};

}  // namespace ih
