/*
 * Turns an entity's trigger colliders on and off with an attack and sends damage to what they
 * enter. The objects already hit are remembered in struck_ until the next attack begins.
 */
#include "engine/kits/shooter_melee.h"

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_aim.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"

namespace ih {

void MeleeHitBox::SetActive(bool on) {
    // Cleared on the change from off to on alone: repeating SetActive(true) during an attack must
    // not let a target be hit twice.
    if (on && !active_) struck_.clear();
    active_ = on;
    Apply();
}

void MeleeHitBox::Apply() {
    for (auto& c : entity()->components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->IsAlive() && col->isTrigger)
            col->SetEnabled(active_);
}

MeleeHitBox* MeleeHitBox::Of(const Component& collider) {
    const Entity* e = collider.entity();
    if (!e) return nullptr;
    MeleeHitBox* h = e->GetComponent<MeleeHitBox>();
    return h && h->active() ? h : nullptr;
}

void MeleeHitBox::OnTriggerEntry(Component& other) {
    if (!active() || damage <= 0) return;
    auto* col = dynamic_cast<Collider*>(&other);
    Entity* target = other.entity();
    // Colliders of one rigidbody count as one target, the body's entity.
    if (col)
        if (Rigidbody* rb = col->attachedRigidbody()) target = rb->entity();
    if (!target || IsUnder(target, RootOf(entity()))) return;
    for (auto& s : struck_)
        if (s.get() == target) return;
    struck_.push_back(target);
    world().SendMessage(target, "TakeDamage", int32_t(damage));
}

}  // namespace ih
