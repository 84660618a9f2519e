/*
 * Turns player behaviour into tutorial events: one component fires when an entity tagged "Player"
 * enters its trigger, the other when an axis push begins.
 */
#include "tutorials/tutorial_completion_script.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace ironhawk {

void TutorialCompletionScript::OnTriggerEntry(ih::Component& other) {
    if (other.entity() && other.entity()->CompareTag("Player")) OnEnterEvent.Invoke();
}

void TutorialAxisScript::OnFrame() {
    const ih::Input* in = world().GetSystem<ih::Input>();
    if (!in) return;
    bool now = false;
    // With threshold 0.5, readings of 0.3, -0.6, -0.8, 0.2 fire once, at -0.6. A second axis
    // pushed while the first is held does not fire again.
    for (const std::string& a : axes) now = now || std::fabs(in->GetAxis(ih::Name::Of(a))) >= threshold;
    if (now && !pushed_) OnMovedEvent.Invoke();
    pushed_ = now;
}

}  // namespace ironhawk
