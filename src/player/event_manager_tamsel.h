#pragma once
// The scene's shared health event: every form of the player lowers its health together when
// any of them is hit. One per gameplay scene, on the object tagged "GameController".
#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ironhawk {

class EventManagerTamsel : public ih::Component {
    IH_OBJECT(EventManagerTamsel, ih::Component)
public:
    static void Describe(ih::TypeBuilder<EventManagerTamsel>&) {}

    ih::CallbackList<float> genericHealthReducedEvent;

    // The one on the active object tagged "GameController", or null.
    static EventManagerTamsel* Find(const ih::World& w);
};

}  // namespace ironhawk
