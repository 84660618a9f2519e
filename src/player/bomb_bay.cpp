/*
 * Places a bomb relative to the form in play, passes on that form's velocity and records the drop
 * in the trace.
 */
#include "player/bomb_bay.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/trace.h"
#include "player/player_manager.h"

namespace ironhawk {

ih::Entity* BombBay::Drop() {
    ih::World& w = world();
    // With an interval of 0.5, a drop at 10.0 s refuses calls until 10.5 s.
    if (w.time().time < next_) return nullptr;
    ih::Entity* carrier = PlayerManager::CurrentPlayer();
    if (!carrier || !bomb) {
        ih::log::Warning("{}: {}; no bomb dropped", entity()->Path(), !bomb ? "no bomb template" : "no form in play");
        return nullptr;
    }
    // Set after the checks, so a call refused for want of a carrier or template starts no wait.
    next_ = w.time().time + interval;
    ih::Entity* b = w.Instantiate(*bomb, carrier->TransformPoint(dropOffset), carrier->rotation());
    if (!b) return nullptr;
    if (const auto* from = carrier->GetComponent<ih::Rigidbody>())
        if (auto* rb = b->GetComponent<ih::Rigidbody>()) rb->SetVelocity(from->velocity());
    if (ih::Trace::Of(w)) {
        const ih::Vec3 p = b->position();
        ih::TraceEvent(w, "bomb", {{"by", carrier->Path()}, {"at", {p.x, p.y, p.z}}});
    }
    return b;
}

}  // namespace ironhawk
