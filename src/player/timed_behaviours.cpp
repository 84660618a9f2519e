/*
 * Runs the self-removal countdown as a named routine, so that OnDisable can cancel it by the same
 * name.
 */
#include "player/timed_behaviours.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ironhawk {

void DestroyByTimeExtended::OnEnable() {
    // NaN and both infinities fail this test, so no countdown starts.
    if (!std::isfinite(lifeTime)) {
        ih::log::Error("{}: lifeTime {} is not a number of seconds; the object stays", entity()->Path(), lifeTime);
        return;
    }
    StartRoutine(RemoveLater(), "RemoveLater");
}

ih::Routine DestroyByTimeExtended::RemoveLater() {
    co_await ih::Wait(lifeTime);
    world().Destroy(entity());
}

}  // namespace ironhawk
