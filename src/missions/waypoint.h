#pragma once
// A route marker placed by the designers: visible while a level is built, its mesh hidden in
// play.
#include "engine/core/component.h"

namespace ironhawk {

class Waypoint : public ih::Component {
    IH_OBJECT(Waypoint, ih::Component)
public:
    static void Describe(ih::TypeBuilder<Waypoint>&) {}
    void OnStart() override;
};

}  // namespace ironhawk
