#pragma once
// The autopilot's hands: every input it gives goes through here, as the window would hand it
// to the game (a click is the pointer moved, pressed on one frame and released on the next).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace ih {

class PlayerHands {
public:
    explicit PlayerHands(Input& in) : in_(in) {}

    // Call once before every frame: releases what was pressed for one frame and starts what
    // was queued, so a press is down for exactly one frame and up on the next.
    void BeforeFrame();

    void Click(const Vec2& screenPoint);            // left button down, up the frame after
    void Tap(const Vec2& screenPoint, int finger = 0);  // a touch that begins and ends
    void Press(std::string_view key);               // down one frame, then up
    void Hold(std::string_view key, bool down);     // stays until released
    void Axis(std::string_view axis, float value);  // -1..1, kept until changed
    void ReleaseAll();                              // every key, axis, button and finger up

    bool busy() const { return !queue_.empty() || !release_.empty(); }
    long clicks() const { return clicks_; }

private:
    struct Act {
        enum class Kind { Click, Tap, Press } kind;
        Vec2 point{0};
        int finger = 0;
        std::string key;
    };
    Input& in_;
    std::vector<Act> queue_, release_;
    std::vector<std::string> held_, axes_;
    long clicks_ = 0;
};

}  // namespace ih
