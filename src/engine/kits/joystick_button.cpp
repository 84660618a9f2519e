/*
 * Merges finger, script, key and mouse into one held state per frame and raises events only when
 * that state changes.
 */
#include "engine/kits/joystick_button.h"

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace ih {

void JoystickButton::OnFrame() {
    down_ = up_ = false;
    Vec2 at{0};
    bool on = false;
    if (interactable) {
        // Update stands first so that a scripted press cannot short-circuit it and leave the
        // finger untracked.
        on = press_.Update(world(), RectOf(*entity()), at) || scripted_;
        if (const Input* in = world().GetSystem<Input>()) {
            Name k;
            k.id = keyId_;
            if (keyId_ && in->GetKey(k)) on = true;
            if (in->GetPointerButton(mouseButton)) on = true;
        }
    } else {
        // Only the finger is let go; scripted_ stays, so a script's press takes hold again once
        // the button is interactable.
        press_.Release();
    }
    Set(on);
}

void JoystickButton::OnDisable() {
    press_.Release();
    scripted_ = false;
    down_ = false;
    if (pressed_) {
        // The state is settled before the event, so a handler already reads the button as
        // released.
        pressed_ = false;
        up_ = true;
        onUp.Invoke();
    }
}

void JoystickButton::Set(bool on) {
    if (on == pressed_) return;
    pressed_ = on;
    if (on) {
        down_ = true;
        onDown.Invoke();
    } else {
        up_ = true;
        onUp.Invoke();
    }
}

}  // namespace ih
