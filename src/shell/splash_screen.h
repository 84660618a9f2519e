#pragma once
// The loading screen: four status lines on a game-time schedule (2, 2, 4 and 1 s); the scene
// `nextSceneName` starts loading in the background with the last one and takes over when ready.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/runtime/scene_manager.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class SplashScreen : public ih::Component {
    IH_OBJECT(SplashScreen, ih::Component)
public:
    static void Describe(ih::TypeBuilder<SplashScreen>& t);
    ih::Ref<ih::Text> timepassStrings;
    std::string nextSceneName;

    void OnStart() override;

private:
    ih::Routine ShowTexts();
    void Show(const char* line);
    std::shared_ptr<ih::SceneLoadOperation> load_;
};

}  // namespace ironhawk
