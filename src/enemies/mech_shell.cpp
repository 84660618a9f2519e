/*
 * Moves a projectile by casting the line of each step, so that a thin object between two positions
 * is not jumped over. OnStart fixes the birth time and the direction, and OnPhysicsStep advances
 * until a hit, a non-finite value or old age leads to Spend.
 */
#include "enemies/mech_shell.h"

#include <cmath>

#include "enemies/enemy_common.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_aim.h"
#include "player/player_manager.h"

namespace ironhawk {

void MechShell::OnStart() {
    bornAt_ = world().time().time;
    if (!aimAtPlayer) return;
    if (ih::Entity* player = PlayerManager::CurrentPlayer()) entity()->LookAt(AimPoint(*player));
}

void MechShell::Spend() {
    // Makes a later physics step return at once even if the entity still exists then.
    spent_ = true;
    world().Destroy(entity());
}

void MechShell::OnPhysicsStep() {
    if (spent_) return;
    ih::Entity* e = entity();
    const ih::Vec3 from = e->position();
    const ih::Vec3 to = from + e->forward() * (speed * world().time().deltaTime);
    if (!std::isfinite(speed) || !ih::IsFinite(to)) {
        Spend();
        return;
    }
    if (auto h = ih::LinecastIgnoring(world(), from, to, e)) {
        e->SetPosition(h->point);
        Spend();  // before the hit: a receiver may do anything
        ih::Entity* struck = ih::HitObject(*h);
        if (struck && struck->CompareTag("Player")) {
            ih::DamageRecord record;
            record.damageValue = damage;
            record.sender = e;
            HurtPlayer(*e, *struck, record);
        }
        return;
    }
    e->SetPosition(to);
    // With the defaults, 3 s at speed 30 gives a reach of about 90 m.
    if (world().time().time - bornAt_ >= lifetime) Spend();
}

}  // namespace ironhawk
