#pragma once
// A marker the player walks, drives or flies into: it switches itself off when an object
// tagged "Player" enters its trigger, stopping a car dead first. A reach stage counts the
// switched-off markers.
#include "engine/core/component.h"

namespace ironhawk {

class ReachPoint : public ih::Component {
    IH_OBJECT(ReachPoint, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ReachPoint>&) {}
    void OnTriggerEntry(ih::Component& other) override;
};

}  // namespace ironhawk
