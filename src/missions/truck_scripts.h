#pragma once
// One armed truck of the convoy: switched on, it drives along the navigation mesh to its
// scenario's end point and counts as arrived within `distanceToEnd`; it takes damage, and at 0
// health it is a wreck: counted once, pushed, shown burnt and removed 3 s later. Its gun
// (TruckWeapon, below it) falls silent when it dies.
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/renderer.h"

namespace ironhawk {

class TruckScene;

class TruckScripts : public ih::Component {
    IH_OBJECT(TruckScripts, ih::Component)
public:
    static void Describe(ih::TypeBuilder<TruckScripts>& t);

    ih::Ref<ih::NavMeshAgent> agent;
    ih::Ref<ih::Entity> destination;  // the scenario's EndPosition
    ih::Ref<TruckScene> truckScene;   // the scenario above the truck
    int32_t distanceToEnd = 0;        // copied from the scenario's stoppigDistance
    float currentHelath = 0;
    bool reached = false;
    ih::Ref<ih::Renderer> rend;  // gets the scenario's destroyedMaterial
    ih::Ref<ih::AudioSource> aud;
    bool isDead = false;
    float distanceToAttack = 100;  // read by its gun
    ih::Ref<ih::Entity> truckIndicator;  // hidden once it is a wreck

    void OnReach();
    // Also the named message "TakeDamage" (int). Ignored once health is 0 or less.
    void TakeDamage(int32_t damage);
    void OnDead();

    void OnEnable() override;
    void OnFrame() override;
};

}  // namespace ironhawk
