/*
 * Turns the autopilot's wishes into input state, frame by frame. Click, Tap and Press only queue
 * an act; BeforeFrame starts one per call and moves it to release_, so the next call lifts it.
 * Hold and Axis act at once and are remembered by name, so that ReleaseAll can undo them.
 */
#include "app/autopilot/player_hands.h"

#include <algorithm>

namespace ih {

void PlayerHands::BeforeFrame() {
    for (const Act& a : release_) {
        switch (a.kind) {
        case Act::Kind::Click: in_.SetPointerButton(0, false); break;
        case Act::Kind::Tap: {
            std::vector<Touch> t = in_.touches();
            // Touches that ended earlier go first, so only the finger lifted now is newly reported
            // as Ended.
            std::erase_if(t, [](const Touch& x) { return x.phase == Touch::Phase::Ended; });
            for (Touch& x : t)
                if (x.id == a.finger) x.phase = Touch::Phase::Ended;
            in_.SetTouches(std::move(t));
            break;
        }
        case Act::Kind::Press: in_.SetKey(a.key, false); break;
        }
    }
    release_.clear();
    // One act a frame: two clicks on the same frame would be one press to the game.
    if (queue_.empty()) return;
    Act a = queue_.front();
    queue_.erase(queue_.begin());
    switch (a.kind) {
    case Act::Kind::Click:
        in_.SetPointer(a.point);
        in_.SetPointerButton(0, true);
        ++clicks_;
        break;
    case Act::Kind::Tap: {
        // SetTouches takes the whole list, so the other fingers are copied along.
        std::vector<Touch> t = in_.touches();
        std::erase_if(t, [](const Touch& x) { return x.phase == Touch::Phase::Ended; });
        t.push_back(Touch{a.finger, a.point, Touch::Phase::Began});
        in_.SetTouches(std::move(t));
        ++clicks_;
        break;
    }
    case Act::Kind::Press: in_.SetKey(a.key, true); break;
    }
    release_.push_back(std::move(a));
}

void PlayerHands::Click(const Vec2& p) { queue_.push_back({Act::Kind::Click, p, 0, {}}); }
void PlayerHands::Tap(const Vec2& p, int finger) { queue_.push_back({Act::Kind::Tap, p, finger, {}}); }
void PlayerHands::Press(std::string_view key) { queue_.push_back({Act::Kind::Press, {}, 0, std::string(key)}); }

void PlayerHands::Hold(std::string_view key, bool down) {
    auto it = std::find(held_.begin(), held_.end(), key);
    // Each key is listed once, however often Hold repeats it; SetKey is still sent every time.
    if (down && it == held_.end()) held_.emplace_back(key);
    if (!down && it != held_.end()) held_.erase(it);
    in_.SetKey(key, down);
}

void PlayerHands::Axis(std::string_view axis, float value) {
    // An axis stays listed even at 0, until ReleaseAll.
    if (std::find(axes_.begin(), axes_.end(), axis) == axes_.end()) axes_.emplace_back(axis);
    in_.SetAxis(axis, std::clamp(value, -1.0f, 1.0f));
}

void PlayerHands::ReleaseAll() {
    for (const std::string& k : held_) in_.SetKey(k, false);
    for (const std::string& a : axes_) in_.SetAxis(a, 0);
    held_.clear();
    axes_.clear();
    // Acts not yet started are dropped too, and busy() is false right after.
    queue_.clear();
    release_.clear();
    in_.SetPointerButton(0, false);
    in_.SetTouches({});
}

}  // namespace ih
