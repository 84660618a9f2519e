#include "missions/vicinity_trigger.h"

#include <glm/geometric.hpp>

#include "player/player_manager.h"

namespace ironhawk {

void VicinityTrigger::Describe(ih::TypeBuilder<VicinityTrigger>& t) {
    t.Field("objectToDisable", &VicinityTrigger::objectToDisable)
        .Field("distanceToOn", &VicinityTrigger::distanceToOn)
        .Field("toFollow", &VicinityTrigger::toFollow)
        .Field("tagToFollow", &VicinityTrigger::tagToFollow);
}

void VicinityTrigger::OnStart() {
    if (!entity()->children().empty()) objectToDisable = entity()->children().front();
    if (PlayerManager* pm = PlayerManager::instance.get()) {
        toFollow.push_back(pm->car);
        toFollow.push_back(pm->robot);
    }
    StartRoutine(checkVicinity(), "checkVicinity");
}

bool VicinityTrigger::InVicinity() const {
    const ih::Vec3 here = entity()->position();
    for (const ih::Ref<ih::Entity>& e : toFollow)
        if (e && glm::distance(e->position(), here) < distanceToOn) return true;
    return false;
}

// The object is switched only when the answer changes: switching it off and on again in one
// frame would restart whatever it carries (agents forget their walks, colliders re-enter).
ih::Routine VicinityTrigger::checkVicinity() {
    for (;;) {
        const bool on = InVicinity();
        if (objectToDisable && objectToDisable->activeSelf() != on) objectToDisable->SetActive(on);
        co_await ih::Wait(2.0f);
    }
}

}  // namespace ironhawk
