/*
 * Drives the loading screen from one coroutine, started in OnStart, that writes each status line
 * through Show and requests the next scene along the way. Without a text reference the lines are
 * skipped but the timing and the load stay the same.
 */
#include "shell/splash_screen.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/scene_manager.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

void SplashScreen::Describe(ih::TypeBuilder<SplashScreen>& t) {
    t.Field("timepassStrings", &SplashScreen::timepassStrings)
        .Field("nextSceneName", &SplashScreen::nextSceneName);
}

void SplashScreen::OnStart() {
    StartRoutine(ShowTexts(), "ShowTexts");
}

void SplashScreen::Show(const char* line) {
    if (timepassStrings) timepassStrings->SetText(line);
}

ih::Routine SplashScreen::ShowTexts() {
    // The waits run on game time, so a time scale of 0 left by an earlier scene would hold the
    // first one forever.
    world().SetTimeScale(1);
    Show("POPULATING CITY");
    co_await ih::Wait(2);
    Show("ANALYZING ENEMY AREAS");
    co_await ih::Wait(2);
    Show("SETTING UP ROBOT");
    co_await ih::Wait(4);
    if (ih::SceneManager* sm = ih::SceneManager::Of(world())) {
        // Reached after 2 + 2 + 4 = 8 s. A name missing from the build is logged and load_ stays
        // unset, so this screen remains.
        if (sm->build().IndexOf(nextSceneName) < 0)
            ih::log::Error("SplashScreen: next scene '{}' is not in the build", nextSceneName);
        else
            load_ = sm->LoadSceneAsync(nextSceneName);
    }
    Show("MISSION START");
    co_await ih::Wait(1);
}

}  // namespace ironhawk
