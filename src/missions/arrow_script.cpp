/*
 * Turns its entity towards one target and shows or hides only the child, so the entity itself
 * stays active and OnFrame keeps running.
 */
#include "missions/arrow_script.h"

#include "enemies/humanoid_ai.h"
#include "engine/core/world.h"

namespace ironhawk {

void ArrowScript::Describe(ih::TypeBuilder<ArrowScript>& t) {
    t.Field("obj", &ArrowScript::obj).Field("target", &ArrowScript::target);
}

// The first child replaces an obj that was loaded; without children the loaded one stays.
void ArrowScript::OnStart() {
    if (!entity()->children().empty()) obj = entity()->children().front();
}

void ArrowScript::Show(bool on) {
    if (obj && obj->activeSelf() != on) obj->SetActive(on);
}

void ArrowScript::OnFrame() {
    if (enemies.empty() || !target) {
        enemies.clear();
        for (HumanoidAi* h : world().FindObjectsOfType<HumanoidAi>()) enemies.push_back(h);
        if (!enemies.empty()) target = enemies.front()->entity();
    }
    if (target && target->activeInHierarchy()) {
        Show(true);
        entity()->LookAt(target->position());
    } else {
        // Dropping the target makes the next frame search the world again.
        target = nullptr;
        Show(false);
    }
}

}  // namespace ironhawk
