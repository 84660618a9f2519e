#pragma once
// Proximity switches: every 2 s their object (the first child) is on when one of the followed
// objects (the player's car and robot forms, in play or parked) is nearer than distanceToOn,
// off otherwise. ArrowsVicinityCheck serves the guidance arrows, TurnOnInVicinity objects that
// should only be live near the player.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"

namespace ironhawk {

class VicinityTrigger : public ih::Component {
    IH_OBJECT(VicinityTrigger, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VicinityTrigger>& t);

    ih::Ref<ih::Entity> objectToDisable;  // the first child, taken at start
    float distanceToOn = 50;
    std::vector<ih::Ref<ih::Entity>> toFollow;
    std::string tagToFollow = "Player";  // scene data

    void OnStart() override;
    ih::Routine checkVicinity();
    // One check: whether a followed object is within range now.
    bool InVicinity() const;
};

class ArrowsVicinityCheck : public VicinityTrigger {
    IH_OBJECT(ArrowsVicinityCheck, VicinityTrigger)
public:
    static void Describe(ih::TypeBuilder<ArrowsVicinityCheck>&) {}
    ArrowsVicinityCheck() { distanceToOn = 150; }
};

class TurnOnInVicinity : public VicinityTrigger {
    IH_OBJECT(TurnOnInVicinity, VicinityTrigger)
public:
    static void Describe(ih::TypeBuilder<TurnOnInVicinity>&) {}
};

}  // namespace ironhawk
