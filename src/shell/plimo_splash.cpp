/*
 * Runs the splash scene as a single coroutine: OnStart puts up the picture if both references are
 * assigned, then ShowAndMoveOn requests the ad and later changes scene.
 */
#include "shell/plimo_splash.h"

#include "engine/core/world.h"
#include "engine/sdk/splash_ad.h"
#include "engine/runtime/scene_manager.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

void PlimoSplash::Describe(ih::TypeBuilder<PlimoSplash>& t) {
    t.Field("SplashUI", &PlimoSplash::SplashUI)
        .Field("BG_Splash", &PlimoSplash::BG_Splash)
        .Field("splashAd", &PlimoSplash::splashAd);
}

void PlimoSplash::OnStart() {
    if (SplashUI && BG_Splash) SplashUI->texture = BG_Splash;
    StartRoutine(ShowAndMoveOn(), "ShowAndMoveOn");
}

ih::Routine PlimoSplash::ShowAndMoveOn() {
    co_await ih::Wait(5);
    if (splashAd)
        splashAd->ShowSplash();
    else
        ih::SplashAd::ShowSplash(world());
    // Counted from the ad request, whose outcome is not checked: the scene change is due 5 + 10 =
    // 15 s after the start.
    co_await ih::Wait(10);
    if (ih::SceneManager* sm = ih::SceneManager::Of(world()))
        sm->LoadScene(world().activeSceneIndex + 1);
}

}  // namespace ironhawk
