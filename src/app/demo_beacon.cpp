/*
 * Exercises timers, stored preferences, time scale and scene loading: OnStart schedules the other
 * methods by name, and they run on their own from then on.
 */
#include "app/demo_beacon.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/scene_manager.h"

namespace ih {

void DemoBeacon::OnStart() {
    log::Info("demo beacon started in scene {}", world().activeSceneName);
    InvokeRepeating("Beat", period, period);
    if (slowMotionAt > 0) Invoke("SlowMotion", slowMotionAt);
    if (!nextScene.empty()) Invoke("NextScene", nextSceneAt);
}

void DemoBeacon::Beat() {
    ++beats_;
    if (Prefs* p = Prefs::Of(world())) {
        // Adds to the stored count, which carries on from earlier runs, while beats_ counts for
        // this object alone.
        p->SetInt("DemoBeats", p->GetInt("DemoBeats") + 1);
        p->Save();
    }
}

void DemoBeacon::SlowMotion() { world().SetTimeScale(0.5f); }

void DemoBeacon::NextScene() {
    world().SetTimeScale(1);
    if (auto* s = SceneManager::Of(world())) s->LoadScene(nextScene);
}

}  // namespace ih
