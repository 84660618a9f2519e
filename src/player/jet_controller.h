#pragma once
// The eagle's flight controller, carried by the car form. Here: its health and its throttle
// slider, which the session manager reads and resets.
#include "engine/core/component.h"
#include "engine/ui/slider.h"

namespace ironhawk {

class JetController : public ih::Component {
    IH_OBJECT(JetController, ih::Component)
public:
    static void Describe(ih::TypeBuilder<JetController>& t) {
        t.Field("sld", &JetController::sld)
            .Field("currentHealh", &JetController::currentHealh)
            .Field("maxHealth", &JetController::maxHealth);
    }
    ih::Ref<ih::Slider> sld;  // the HUD's throttle slider
    float currentHealh = 0;
    float maxHealth = 100;

    void OnCreate() override { currentHealh = maxHealth; }
};

}  // namespace ironhawk
