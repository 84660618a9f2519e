/*
 * Holds a reference to the tutorial step a custom flow is showing, and a separate component that
 * subscribes a joystick hint handler to its callback list. InitTutorial only records a step, while
 * StartTutorial also runs the caller's action.
 */
#include "tutorials/custom_tutorial.h"

#include "engine/core/log.h"

namespace ironhawk {

// Unlike StartTutorial, this accepts null, which leaves no current step.
void CustomTutorial::InitTutorial(MiniTutorial* miniTutorial) {
    if (runningTutorial) {
        ih::log::Info("Unable to init tutorial");
        return;
    }
    currentTutorial = miniTutorial;
}

void CustomTutorial::StartTutorial(MiniTutorial* minitutorial, const ih::Callback<>& act) {
    if (!minitutorial || runningTutorial) {
        ih::log::Info("Can't start tutorial at this point");
        return;
    }
    // Set before the action runs, so the action can already read the new step from
    // currentTutorial.
    currentTutorial = minitutorial;
    if (!act.empty()) act();
}

void CustomTutorial::EndTutorail() {
    if (!currentTutorial) {
        ih::log::Error("No tutorial is running yet");
        return;
    }
    // Drops the reference only; the step itself is not turned off.
    currentTutorial = nullptr;
}

void MasterMiniTutorail::OnStart() {
    const auto hint = ih::Callback<>::Bind(this, &MasterMiniTutorail::JoyStickTutorial);
    act.Add(hint);
    act.Remove(hint);
}

void MasterMiniTutorail::StartTutorail() {
    act.Add(ih::Callback<>::Bind(this, &MasterMiniTutorail::JoyStickTutorial));
    ih::log::Info("Event Started");
}

void MasterMiniTutorail::JoyStickTutorial() { ih::log::Info("Function Called"); }

}  // namespace ironhawk
