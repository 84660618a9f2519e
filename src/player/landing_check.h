#pragma once
// What the hover controller reads of the landing check on its eagle: whether the eagle stands
// on a building roof. The check itself (parkdistance, with its rays and park markers) lives
// with the side-mission objects and derives from this.
#include "engine/core/component.h"

namespace ironhawk {

class LandingCheck : public ih::Component {
    IH_OBJECT(LandingCheck, ih::Component)
public:
    static void Describe(ih::TypeBuilder<LandingCheck>&) {}
    bool dontdestroy = false;  // standing on a roof
};

}  // namespace ironhawk
