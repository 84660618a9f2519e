#include "app/state_probes.h"

#include "enemies/aircraft_enemy_script.h"
#include "enemies/boat_script.h"
#include "enemies/h_enemy.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/state_hash.h"

namespace ih {

namespace {

template <class T>
const T& As(const Component& c) {
    return static_cast<const T&>(c);
}

}  // namespace

void RegisterStateProbes() {
    AddStateProbe(Rigidbody::StaticType(), [](const Component& c, StateHasher& h) {
        h.Vec(As<Rigidbody>(c).velocity());
        h.Vec(As<Rigidbody>(c).angularVelocity());
    });
    AddStateProbe(NavMeshAgent::StaticType(), [](const Component& c, StateHasher& h) {
        const auto target = As<NavMeshAgent>(c).destination();
        h.Bool(target.has_value());
        if (target) h.Vec(*target);
        h.Bool(As<NavMeshAgent>(c).isStopped());
    });
    // Health kept outside the reflected fields (those are hashed by name already).
    AddStateProbe(ironhawk::HEnemy::StaticType(), [](const Component& c, StateHasher& h) {
        h.Float(As<ironhawk::HEnemy>(c).health.currentHealth);
    });
    AddStateProbe(ironhawk::AircraftEnemyScript::StaticType(), [](const Component& c, StateHasher& h) {
        h.Float(As<ironhawk::AircraftEnemyScript>(c).currentHealth);
    });
    AddStateProbe(ironhawk::BoatScript::StaticType(), [](const Component& c, StateHasher& h) {
        h.U64(uint64_t(int64_t(As<ironhawk::BoatScript>(c).currentHealh)));
    });
}

}  // namespace ih
