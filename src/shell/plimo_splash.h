#pragma once
// The splash-ad scene: its picture, then the second network's splash ad 5 s in, then the next
// scene of the build 10 s after that.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/sdk/splash_ad.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class PlimoSplash : public ih::Component {
    IH_OBJECT(PlimoSplash, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PlimoSplash>& t);
    ih::Ref<ih::Image> SplashUI;
    ih::Ref<ih::Texture> BG_Splash;
    ih::Ref<ih::SplashAd> splashAd;

    void OnStart() override;

private:
    ih::Routine ShowAndMoveOn();
};

}  // namespace ironhawk
