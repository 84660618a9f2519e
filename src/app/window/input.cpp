/*
 * Gathers SDL events between frames and hands their outcome to the game's Input once a frame.
 * Handle updates held state, such as pointer, buttons, fingers and sticks, and queues key changes;
 * Apply then passes on what differs from its last call and resets the per-frame finger flags.
 * SetScreen has to run before events are handled, since positions and stick places depend on it. A
 * mouse or finger press is offered to the sticks first, and one that a stick takes is kept out of
 * the pointer buttons or touches.
 */
#include "app/window/input.h"

#include <algorithm>

#include "engine/input/input.h"

namespace ih {

bool ScreenStick::Press(int who, const Vec2& p) {
    // A second finger can't steal a held stick: the owner stays until its own Release.
    if (owner != kFree || glm::length(p - center) > radius) return false;
    owner = who;
    return Move(who, p);
}

bool ScreenStick::Move(int who, const Vec2& p) {
    if (owner != who) return false;
    // Offset in radii, shortened to length 1 when the drag leaves the circle: with radius 80, a
    // pull of 40 to the right gives (0.5, 0) and one of 160 gives (1, 0). The floor of 1 avoids
    // dividing by a zero radius.
    Vec2 v = (p - center) / std::max(radius, 1.f);
    const float len = glm::length(v);
    if (len > 1) v /= len;
    value = v;
    return true;
}

bool ScreenStick::Release(int who) {
    if (owner != who) return false;
    owner = kFree;
    value = Vec2(0);
    return true;
}

void PlayInput::SetScreen(const Vec2& pixels, float pixelsPerPoint) {
    screen_ = pixels;
    ppp_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
    // Sticks scale with the shorter side: at 1280x720 the radius is 79.2 and the centres are
    // (118.8, 118.8) and (1161.2, 118.8).
    const float r = 0.11f * std::min(pixels.x, pixels.y);
    sticks_[0].center = {1.5f * r, 1.5f * r};
    sticks_[1].center = {pixels.x - 1.5f * r, 1.5f * r};
    for (auto& s : sticks_) s.radius = r;
}

// Window y grows downwards and may be in coarser units than pixels: with a scale of 2 and a height
// of 1440, window y 100 becomes 1240.
Vec2 PlayInput::ToScreen(int x, int y) const { return {float(x) * ppp_, screen_.y - float(y) * ppp_}; }

PlayInput::Finger* PlayInput::FindFinger(SDL_FingerID f) {
    // Ended fingers stay listed until Apply has reported them, so they are skipped in case SDL
    // gives the same id to a new touch.
    for (Finger& k : fingers_)
        if (k.sdl == f && !k.ended) return &k;
    return nullptr;
}

void PlayInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Auto-repeat would queue extra presses and flip F2 and F3 back and forth while held.
            if (down && e.key.repeat) break;
            const SDL_Keycode k = e.key.keysym.sym;
            keys_.Set(k, down);
            if (down && k == SDLK_F3) overlayToggle_ = true;
            if (down && k == SDLK_F2) sticksShown = !sticksShown;
            std::string name = KeyName(k);
            // Queued rather than kept as a state, so a press and release within one frame both
            // reach Input, in order.
            if (!name.empty()) keyEvents_.emplace_back(std::move(name), down);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches come as touches
            pointer_ = ToScreen(e.motion.x, e.motion.y);
            // Both sticks can be told of each move, as one the mouse doesn't hold ignores it.
            for (auto& s : sticks_) s.Move(ScreenStick::kMouse, pointer_);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            pointer_ = ToScreen(e.button.x, e.button.y);
            const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            if (b == 0 && down && sticksShown)
                for (auto& s : sticks_)
                    if (s.Press(ScreenStick::kMouse, pointer_)) mouseOnStick_ = true;
            // The button was never marked down for a press on a stick, so its release is swallowed
            // too. This doesn't check sticksShown, so a stick hidden in mid-drag is still let go.
            if (b == 0 && !down && mouseOnStick_) {
                for (auto& s : sticks_) s.Release(ScreenStick::kMouse);
                mouseOnStick_ = false;
                break;
            }
            if (b == 0 && mouseOnStick_) break;
            buttons_[b] = down;
            break;
        }
        case SDL_FINGERDOWN: {
            Finger f;
            f.sdl = e.tfinger.fingerId;
            f.pos = FingerPos(e.tfinger.x, e.tfinger.y);
            for (int id = 0;; ++id)  // the lowest id not in use, like a phone's
                if (std::none_of(fingers_.begin(), fingers_.end(), [&](const Finger& k) { return k.id == id; })) {
                    // An ended finger keeps its id taken until Apply removes it. With 0 and 1
                    // down, once 0 is lifted and removed, the next touch gets 0 again.
                    f.id = id;
                    break;
                }
            if (sticksShown)
                for (auto& s : sticks_) f.stick = s.Press(f.id, f.pos) || f.stick;
            fingers_.push_back(f);
            break;
        }
        case SDL_FINGERMOTION:
            if (Finger* f = FindFinger(e.tfinger.fingerId)) {
                f->pos = FingerPos(e.tfinger.x, e.tfinger.y);
                f->moved = true;
                for (auto& s : sticks_) s.Move(f->id, f->pos);
            }
            break;
        case SDL_FINGERUP:
            if (Finger* f = FindFinger(e.tfinger.fingerId)) {
                f->pos = FingerPos(e.tfinger.x, e.tfinger.y);
                // Marked, not erased, so that Apply can still report the end.
                f->ended = true;
                for (auto& s : sticks_) s.Release(f->id);
            }
            break;
        default: break;
    }
}

float PlayInput::Axis(int i) const {
    const float key[4] = {keys_.horizontal(), keys_.vertical(), keys_.h1(), keys_.v1()};
    // Axes 0 and 1 read the left stick, 2 and 3 the right; even ones take x, odd ones y. Key and
    // stick add up, so 1 from a key and 0.5 from the stick clamp to 1.
    const ScreenStick& s = sticks_[i / 2];
    return std::clamp(key[i] + (i % 2 ? s.value.y : s.value.x), -1.f, 1.f);
}

void PlayInput::Apply(Input& in) {
    in.SetScreenSize(screen_);
    for (auto& [name, down] : keyEvents_) in.SetKey(name, down);
    keyEvents_.clear();
    static const char* kAxes[4] = {"Horizontal", "Vertical", "H1", "V1"};
    for (int i = 0; i < 4; ++i) {
        const float v = Axis(i);
        if (v != pushed_[i]) in.SetAxis(kAxes[i], v);  // unchanged axes stay a script's to set
        pushed_[i] = v;
    }
    // Like the axes: a pointer or button the window leaves alone stays a script's to set.
    if (pointer_ != pushedPointer_) in.SetPointer(pointer_);
    pushedPointer_ = pointer_;
    for (int b = 0; b < 3; ++b) {
        if (buttons_[b] != pushedButtons_[b]) in.SetPointerButton(b, buttons_[b]);
        pushedButtons_[b] = buttons_[b];
    }
    std::vector<Touch> touches;
    bool changed = false;
    for (Finger& f : fingers_) {
        if (f.stick) continue;
        // One changed finger sends the whole list, with the resting ones as Stationary.
        changed = changed || f.began || f.moved || f.ended;
        Touch t;
        t.id = f.id;
        t.position = f.pos;
        // Began goes first: a tap that starts and ends between two frames shows as Began now and,
        // with ended still set, as Ended next time.
        t.phase = f.began ? Touch::Phase::Began
                  : f.ended ? Touch::Phase::Ended
                  : f.moved ? Touch::Phase::Moved
                            : Touch::Phase::Stationary;
        touches.push_back(t);
    }
    // A finger that began and ended between two frames ends on the next.
    std::erase_if(fingers_, [](const Finger& f) { return f.ended && !f.began; });
    // Has to follow the erase above: clearing began first would remove such a tap before its end
    // was reported.
    for (Finger& f : fingers_) f.began = f.moved = false;
    // Unchanged fingers are what the input keeps by itself, and a script's fingers stay down.
    if (changed) in.SetTouches(std::move(touches));
}

}  // namespace ih
