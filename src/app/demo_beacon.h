#pragma once
// The demo scene's one behaviour: shows the runtime at work (log, stored keys, time scale,
// scene switch) until the game's own scenes take over build index 0.
#include "engine/core/component.h"

namespace ih {

class DemoBeacon : public Component {
    IH_OBJECT(DemoBeacon, Component)
public:
    static void Describe(TypeBuilder<DemoBeacon>& t) {
        t.Field("period", &DemoBeacon::period)
            .Field("slowMotionAt", &DemoBeacon::slowMotionAt)
            .Field("nextScene", &DemoBeacon::nextScene)
            .Field("nextSceneAt", &DemoBeacon::nextSceneAt)
            .Op("Beat", &DemoBeacon::Beat)
            .Op("SlowMotion", &DemoBeacon::SlowMotion)
            .Op("NextScene", &DemoBeacon::NextScene);
    }
    float period = 1;
    float slowMotionAt = 3;
    std::string nextScene;
    float nextSceneAt = 6;

    void OnStart() override;
    void Beat();
    void SlowMotion();
    void NextScene();

private:
    int beats_ = 0;
};

}  // namespace ih
