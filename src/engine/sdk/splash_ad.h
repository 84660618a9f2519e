#pragma once
// The splash-ad SDK wrapper: ShowSplash covers the screen for "/ads/splashSeconds" of real time
// (default 2) from the build's settings, with the game suspended like a full-screen ad.
// Traced as "ads" {"op": "splash", "shown", "seconds"}; nothing shows while the game is already
// suspended by another full-screen ad or video.
#include "engine/core/component.h"

namespace ih {

class SplashAd : public Component {
    IH_OBJECT(SplashAd, Component)
public:
    static void Describe(TypeBuilder<SplashAd>& t);

    void ShowSplash();
    // A splash of the world's settings, without a component.
    static void ShowSplash(World& w);
    // The configured time, real seconds.
    static double SplashSeconds(World& w);
};

}  // namespace ih
