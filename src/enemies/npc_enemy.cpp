/*
 * Holds the common ground of the navigating NPCs: setup, a destination request and damage
 * bookkeeping. Init has to run before health or the agent is relied on, and TakeDamage ends in the
 * virtual OnHit, where subclasses react.
 */
#include "enemies/npc_enemy.h"

#include "engine/core/entity.h"
#include "engine/runtime/trace.h"

namespace ironhawk::NPC {

void NPCEnemy::Describe(ih::TypeBuilder<NPCEnemy>& t) {
    t.Field("values", &NPCEnemy::values)
        .Field("wayPoints", &NPCEnemy::wayPoints)
        .Field("attackTarget", &NPCEnemy::attackTarget)
        .Field("canPatrol", &NPCEnemy::canPatrol)
        .Field("currentTargetIndex", &NPCEnemy::currentTargetIndex)
        .Field("rayOrign", &NPCEnemy::rayOrign)
        .Field("muzzleFlash", &NPCEnemy::muzzleFlash)
        .Field("shootingWayPoints", &NPCEnemy::shootingWayPoints)
        .Field("shootingTarget", &NPCEnemy::shootingTarget)
        .Field("haswayTarget", &NPCEnemy::haswayTarget)
        .Field("hasNavmesh", &NPCEnemy::hasNavmesh)
        .Op("MoveComplete", &NPCEnemy::MoveComplete)
        .Op("TakeDamage", &NPCEnemy::TakeDamage)
        .Op("OnHit", &NPCEnemy::OnHit);
}

const NPCEnemyValues& NPCEnemy::Values() const {
    // One set of defaults shared by the NPCs without an asset; being static, it stays valid behind
    // the returned reference.
    static const NPCEnemyValues defaults;
    return values ? *values : defaults;
}

void NPCEnemy::Init() {
    NPCManager::Init();
    agent = GetComponent<ih::NavMeshAgent>();
}

void NPCEnemy::Move(ih::Entity* target) {
    if (agent && target) agent->SetDestination(target->position());
}

void NPCEnemy::TakeDamage(int32_t damage) {
    if (!isAlive) return;
    ishit = true;
    currentHealth -= float(damage);
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "npc.hit", {{"path", entity()->Path()}, {"health", currentHealth}});
    // Comes last so that an override sees ishit and the new health.
    OnHit();
}

}  // namespace ironhawk::NPC
