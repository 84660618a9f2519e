#pragma once
// An on-screen button that is held, not clicked (fire, boost, sprint): pressed while a finger
// is down on its rectangle, while its keyboard `key` or its `mouseButton` (0 left, 1 right,
// 2 middle; -1 none) is held, or between the Press and
// Release operations (scripts, tests). onDown runs when it goes down, onUp when it comes up;
// the states below say what happened this frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/kits/joystick_press.h"

namespace ih {

class JoystickButton : public Component {
    IH_OBJECT(JoystickButton, Component)
public:
    static void Describe(TypeBuilder<JoystickButton>& t) {
        t.Field("key", &JoystickButton::key)
            .Field("mouseButton", &JoystickButton::mouseButton)
            .Field("interactable", &JoystickButton::interactable)
            .Field("onDown", &JoystickButton::onDown)
            .Field("onUp", &JoystickButton::onUp)
            .Op("Press", &JoystickButton::Press)
            .Op("Release", &JoystickButton::Release);
    }
    std::string key;  // optional: a key that holds it too (read at start)
    int32_t mouseButton = -1;
    bool interactable = true;
    EventList onDown, onUp;

    void Press() { scripted_ = true; }
    void Release() { scripted_ = false; }

    bool IsPressed() const { return pressed_; }
    bool WentDown() const { return down_; }  // this frame
    bool WentUp() const { return up_; }      // this frame

    void OnStart() override { keyId_ = key.empty() ? 0 : HashName(key); }
    void OnFrame() override;
    void OnDisable() override;

private:
    uint32_t keyId_ = 0;
    void Set(bool on);
    PressTracker press_;
    bool scripted_ = false;
    bool pressed_ = false, down_ = false, up_ = false;
};

}  // namespace ih
