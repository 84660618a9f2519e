#pragma once
// Hooks that let a scene show tutorial steps outside the sequencer: CustomTutorial keeps the
// step a custom flow shows and refuses a second; MasterMiniTutorail keeps a joystick hint's
// callback list.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "tutorials/mini_tutorial.h"

namespace ironhawk {

class CustomTutorial : public ih::Component {
    IH_OBJECT(CustomTutorial, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CustomTutorial>& t) {
        t.Field("runningTutorial", &CustomTutorial::runningTutorial)
            .Field("list", &CustomTutorial::list)
            .Op("InitTutorial", &CustomTutorial::InitTutorial)
            .Op("EndTutorail", &CustomTutorial::EndTutorail);
    }
    ih::Ref<MiniTutorial> currentTutorial;
    bool runningTutorial = false;  // blocks new steps while set
    std::vector<ih::Ref<ih::Entity>> list;

    void InitTutorial(MiniTutorial* miniTutorial);
    // Makes the step current and runs `act`, which starts it.
    void StartTutorial(MiniTutorial* minitutorial, const ih::Callback<>& act);
    void EndTutorail();
};

class MasterMiniTutorail : public ih::Component {
    IH_OBJECT(MasterMiniTutorail, ih::Component)
public:
    static void Describe(ih::TypeBuilder<MasterMiniTutorail>& t) {
        t.Op("StartTutorail", &MasterMiniTutorail::StartTutorail)
            .Op("EndTutorail", &MasterMiniTutorail::EndTutorail)
            .Op("JoyStickTutorial", &MasterMiniTutorail::JoyStickTutorial);
    }
    ih::CallbackList<> act;

    void OnStart() override;
    void StartTutorail();
    void EndTutorail() {}
    void JoyStickTutorial();
};

}  // namespace ironhawk
