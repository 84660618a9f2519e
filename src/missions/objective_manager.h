#pragma once
// The gameplay scene's objective panel: shows a heading, types a line into the panel one
// character every 0.01 s of game time, holds it 2.5 s, then hides the panel and brings the
// background sound back up. The panel object is active exactly while a line is on screen.
#include <string>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"
#include "engine/kits/launcher_controller.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class ObjectiveManager : public ih::Component {
    IH_OBJECT(ObjectiveManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ObjectiveManager>& t) {
        t.Field("txt", &ObjectiveManager::txt)
            .Field("missionStatement", &ObjectiveManager::missionStatement)
            .Field("panel", &ObjectiveManager::panel)
            .Field("weapomnHide", &ObjectiveManager::weapomnHide);
    }
    static inline ih::Ref<ObjectiveManager> instance;

    ih::Ref<ih::Text> txt;               // the line is typed into it
    ih::Ref<ih::Text> missionStatement;  // the heading
    ih::Ref<ih::Entity> panel;
    std::string objectivetext;           // the line being typed
    ih::Ref<ih::LauncherController> weapomnHide;  // not used

    // At creation only when none is registered; at scene start again, so the last started wins.
    void OnCreate() override {
        if (!instance) instance = this;
    }
    void OnStart() override { instance = this; }

    // Shows heading mState and types str after whatever the label holds. A second line while
    // one is typed types beside it; the first to finish hides the panel.
    void StartText(const std::string& str, const std::string& mState);

private:
    ih::Routine Typing(std::string line);
};

}  // namespace ironhawk
