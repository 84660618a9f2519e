#pragma once
// A button: Click runs onClick when the button is interactable, enabled and active, and
// traces ui.click with the entity's path. Pointer presses reach it through the UiSystem.
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ih {

class Button : public Component {
    IH_OBJECT(Button, Component)
public:
    static void Describe(TypeBuilder<Button>& t) {
        t.Field("interactable", &Button::interactable)
            .Field("onClick", &Button::onClick)
            .Op("Click", &Button::Click)
            .Op("SetInteractable", &Button::SetInteractable);
    }
    bool interactable = true;
    EventList onClick;

    // True when the click was accepted (and onClick ran). Buttons with effects of their own
    // (a click sound) add them after this one's handling.
    virtual bool Click();
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    void SetInteractable(bool on) { interactable = on; }
};

}  // namespace ih
