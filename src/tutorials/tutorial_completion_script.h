#pragma once
// A trigger zone of the tutorial: the player walking in performs the step's action.
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ironhawk {

class TutorialCompletionScript : public ih::Component {
    IH_OBJECT(TutorialCompletionScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<TutorialCompletionScript>& t) {
        t.Field("OnEnterEvent", &TutorialCompletionScript::OnEnterEvent);
    }
    ih::EventList OnEnterEvent;

    void OnTriggerEntry(ih::Component& other) override;
};

// Fires its event when a virtual axis (a stick, the camera drag) is pushed past `threshold`:
// the tutorial's move and look steps learn from it that the player used the control.
class TutorialAxisScript : public ih::Component {
    IH_OBJECT(TutorialAxisScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<TutorialAxisScript>& t) {
        t.Field("axes", &TutorialAxisScript::axes)
            .Field("threshold", &TutorialAxisScript::threshold)
            .Field("OnMovedEvent", &TutorialAxisScript::OnMovedEvent);
    }
    std::vector<std::string> axes;  // any of them counts
    float threshold = 0.5f;         // |value| that counts as a push, 0..1
    ih::EventList OnMovedEvent;

    void OnFrame() override;

private:
    bool pushed_ = false;  // fires once per push, not every frame of it
};

}  // namespace ironhawk
