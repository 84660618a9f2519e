/*
 * Looks up the scene's health event by tag and passes a hit to its listeners, with the form that
 * was hit on record only while they run.
 */
#include "player/event_manager_tamsel.h"

#include "engine/core/world.h"

namespace ironhawk {

EventManagerTamsel* EventManagerTamsel::Find(const ih::World& w) {
    static constexpr ih::Name kGameController{"GameController"};
    ih::Entity* holder = w.FindWithTag(kGameController);
    return holder ? holder->GetComponent<EventManagerTamsel>() : nullptr;
}

void EventManagerTamsel::Raise(float damage, ih::Entity* source) {
    const ih::Ref<ih::Entity> outer = raisedBy_;  // a listener may raise again
    raisedBy_ = source;
    genericHealthReducedEvent.Invoke(damage);
    raisedBy_ = outer;
}

}  // namespace ironhawk
