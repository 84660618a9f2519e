#pragma once
// The scene's shared health event: every form of the player lowers its health together when
// any of them is hit. One per gameplay scene, on the object tagged "GameController".
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"

namespace ironhawk {

class EventManagerTamsel : public ih::Component {
    IH_OBJECT(EventManagerTamsel, ih::Component)
public:
    static void Describe(ih::TypeBuilder<EventManagerTamsel>&) {}

    // Listeners get the hit points a form lost.
    ih::CallbackList<float> genericHealthReducedEvent;

    // A hit of `damage` that the form `source` has already taken off its own health: while
    // the listeners run, raisedBy() names it, so the shared update can leave it alone and
    // every form ends on the same health. A null source: every form takes the hit.
    void Raise(float damage, ih::Entity* source);
    ih::Entity* raisedBy() const { return raisedBy_.get(); }

    // The one on the active object tagged "GameController", or null.
    static EventManagerTamsel* Find(const ih::World& w);

private:
    ih::Ref<ih::Entity> raisedBy_;
};

}  // namespace ironhawk
