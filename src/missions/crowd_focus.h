#pragma once
// Puts the navigation crowd's focus on the player form in play each frame: the walkers,
// guards and gunmen within `radius` of it steer with full obstacle avoidance, the rest of the
// city's crowd cheaply (NavCrowd::SetFocus).
#include "engine/core/component.h"

namespace ironhawk {

class CrowdFocus : public ih::Component {
    IH_OBJECT(CrowdFocus, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CrowdFocus>& t) { t.Field("radius", &CrowdFocus::radius); }
    float radius = 30;

    void OnFrame() override;
    void OnDisable() override;
};

}  // namespace ironhawk
