#include "player/event_manager_tamsel.h"

#include "engine/core/world.h"

namespace ironhawk {

EventManagerTamsel* EventManagerTamsel::Find(const ih::World& w) {
    static constexpr ih::Name kGameController{"GameController"};
    ih::Entity* holder = w.FindWithTag(kGameController);
    return holder ? holder->GetComponent<EventManagerTamsel>() : nullptr;
}

}  // namespace ironhawk
