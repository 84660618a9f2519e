#pragma once
// The fade effect of the in-house toolkit: its flags, end callback and tween kinds. It does
// not animate yet.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ironhawk {

enum class EffectType : int32_t { fadeIn = 0, fadeOut = 1 };

class VelkUIEffects : public ih::Component {
    IH_OBJECT(VelkUIEffects, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VelkUIEffects>& t) {
        t.Field("playOnEnable", &VelkUIEffects::playOnEnable)
            .Field("inTween", &VelkUIEffects::inTween)
            .Field("outTween", &VelkUIEffects::outTween)
            .Op("runTween", &VelkUIEffects::runTween);
    }
    bool playOnEnable = false;
    bool isAnimating = false;
    ih::Callback<> tweenEnded;
    EffectType inTween = EffectType::fadeIn, outTween = EffectType::fadeOut;

    void runTween() {}
};

}  // namespace ironhawk
