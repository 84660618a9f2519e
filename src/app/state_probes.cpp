/*
 * Registers, per component type, a callback that feeds state the reflected fields don't cover into
 * a StateHasher. Types whose value is a direct member share the Member template; bodies,
 * navigation agents and HEnemy, whose health sits in a nested object, use lambdas. The callbacks
 * only read the component.
 */
#include "app/state_probes.h"

#include <type_traits>

#include "enemies/aircraft_enemy_script.h"
#include "enemies/boat_script.h"
#include "enemies/civilian_ai_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_car_health_system.h"
#include "enemies/h_enemy.h"
#include "enemies/npc_manager.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/state_hash.h"

namespace ih {

namespace {

// The cast is unchecked, so T must match the type whose StaticType() the probe is registered
// under.
template <class T>
const T& As(const Component& c) {
    return static_cast<const T&>(c);
}

// A probe that hashes one integer or float member of T.
template <class T, class V, V T::*member>
void Member(const Component& c, StateHasher& h) {
    // V must be the member's exact declared type, or the template argument won't compile.
    const V v = As<T>(c).*member;
    // Integers are sign-extended before becoming unsigned: an int32_t of -1 hashes as
    // 0xFFFFFFFFFFFFFFFF.
    if constexpr (std::is_floating_point_v<V>) h.Float(float(v));
    else h.U64(uint64_t(int64_t(v)));
}

}  // namespace

void RegisterStateProbes() {
    AddStateProbe(Rigidbody::StaticType(), [](const Component& c, StateHasher& h) {
        h.Vec(As<Rigidbody>(c).velocity());
        h.Vec(As<Rigidbody>(c).angularVelocity());
    });
    AddStateProbe(NavMeshAgent::StaticType(), [](const Component& c, StateHasher& h) {
        const auto target = As<NavMeshAgent>(c).destination();
        // Hashing the presence flag first keeps an agent without a target distinct from one whose
        // target is the origin.
        h.Bool(target.has_value());
        if (target) h.Vec(*target);
        h.Bool(As<NavMeshAgent>(c).isStopped());
    });
    // Health kept outside the reflected fields (those are hashed by name already).
    using namespace ironhawk;
    AddStateProbe(HEnemy::StaticType(), [](const Component& c, StateHasher& h) {
        h.Float(As<HEnemy>(c).health.currentHealth);
    });
    AddStateProbe(AircraftEnemyScript::StaticType(),
                  Member<AircraftEnemyScript, float, &AircraftEnemyScript::currentHealth>);
    AddStateProbe(BoatScript::StaticType(), Member<BoatScript, int32_t, &BoatScript::currentHealh>);
    AddStateProbe(Enemy::StaticType(), Member<Enemy, int32_t, &Enemy::currentHealth>);
    AddStateProbe(CivilianAiController::StaticType(),
                  Member<CivilianAiController, int32_t, &CivilianAiController::currentHealth>);
    AddStateProbe(EnemyCarHealthSystem::StaticType(),
                  Member<EnemyCarHealthSystem, float, &EnemyCarHealthSystem::currentHealth>);
    AddStateProbe(NPC::NPCManager::StaticType(), Member<NPC::NPCManager, float, &NPC::NPCManager::currentHealth>);
}

}  // namespace ih
