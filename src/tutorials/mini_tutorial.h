#pragma once
// One tutorial step: shows its message and highlights, waits until the player performs its
// action (a control's event or a trigger calls ActionToComplete), lingers 2 s and reports to
// the sequencer. The step named "Transformer" ends at once.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class MiniTutorial : public ih::Component {
    IH_OBJECT(MiniTutorial, ih::Component)
public:
    static void Describe(ih::TypeBuilder<MiniTutorial>& t) {
        t.Field("tutorialName", &MiniTutorial::tutorialName)
            .Field("condition", &MiniTutorial::condition)
            .Field("isActive", &MiniTutorial::isActive)
            .Field("disText", &MiniTutorial::disText)
            .Field("messageToDisplay", &MiniTutorial::messageToDisplay)
            .Field("target", &MiniTutorial::target)
            .Field("onOff", &MiniTutorial::onOff)
            .Op("StartTutorail", &MiniTutorial::StartTutorail)
            .Op("StartInitiation", &MiniTutorial::StartInitiation)
            .Op("ActionToComplete", &MiniTutorial::ActionToComplete)
            .Op("TurnOff", &MiniTutorial::TurnOff)
            .Op("OnComplete", &MiniTutorial::OnComplete);
    }
    static inline std::string tutoNam;  // the name of the last step created

    std::string tutorialName;
    bool condition = false;  // the action has been performed
    bool isActive = false;   // the step is showing
    ih::Ref<ih::Text> disText;
    std::string messageToDisplay;
    ih::Ref<ih::Image> target;  // optional highlight, shown when the step starts
    std::vector<ih::Ref<ih::Entity>> onOff;

    void OnCreate() override;
    void OnFrame() override;  // the Y key completes the showing step

    void StartTutorail();
    void StartInitiation() { StartTutorail(); }
    void ActionToComplete();
    void TurnOff();
    void OnComplete() {}

private:
    ih::Routine Waiting();
    void Hide();
};

}  // namespace ironhawk
