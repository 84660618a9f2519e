#pragma once
// One finger (a touch or the pointer's button 0) held on an on-screen control: captured when
// it goes down inside the control's rectangle, followed wherever it moves, released when it
// lifts. Shared by the stick and the buttons of the joystick kit.
#include <climits>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace ih {

class World;

class PressTracker {
public:
    // True while a finger is held; `at` is where it is (screen pixels).
    bool Update(const World& w, const UiRect& rect, Vec2& at);
    bool held() const { return id_ != kNone; }
    void Release() { id_ = kNone; }

private:
    static constexpr int kNone = INT_MIN;
    static constexpr int kPointer = INT_MIN + 1;  // touch ids are never this
    int id_ = kNone;
};

}  // namespace ih
