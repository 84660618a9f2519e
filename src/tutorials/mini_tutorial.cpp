/*
 * Runs one tutorial step from display to report. StartTutorail shows the step and starts the
 * Waiting coroutine, which sleeps until ActionToComplete sets condition, then hides the step and
 * tells the TutorialManager. TurnOff ends a step early by stopping that coroutine, so no report
 * follows.
 */
#include "tutorials/mini_tutorial.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "tutorials/tutorial_manager.h"

namespace ironhawk {

static constexpr float kLinger = 2;  // seconds a completed step stays on screen

void MiniTutorial::OnCreate() {
    if (tutorialName.empty())
        ih::log::Info("Please define the name");
    else
        tutoNam = tutorialName;
}

void MiniTutorial::OnFrame() {
    if (!isActive) return;
    if (const ih::Input* in = world().GetSystem<ih::Input>(); in && in->GetKeyDown("Y")) ActionToComplete();
}

void MiniTutorial::StartTutorail() {
    if (disText) {
        disText->entity()->SetActive(true);
        disText->SetText(messageToDisplay);
    }
    isActive = true;
    if (target) target->entity()->SetActive(true);
    for (const ih::Ref<ih::Entity>& e : onOff)
        if (e) e->SetActive(true);
    // A step started again waits once, not once per start.
    StopRoutine("Waiting");
    StartRoutine(Waiting(), "Waiting");
}

ih::Routine MiniTutorial::Waiting() {
    co_await ih::WaitUntil([this] { return condition; });
    ih::log::Info("Tutorial Name {}", tutorialName);
    // An action performed at 3 s is reported at 5 s, or at 3 s for the step named "Transformer".
    if (isActive && tutorialName != "Transformer") co_await ih::Wait(kLinger);
    condition = false;
    isActive = false;
    // Hiding comes before the report: if the sequencer answers by starting a step that shares
    // disText, a later Hide would blank the new message.
    Hide();
    if (TutorialManager* m = TutorialManager::instance.get()) m->CurrentTutorialCompleted();
}

void MiniTutorial::ActionToComplete() {
    // Using a control before its step is shown must not complete it in advance. Repeated calls
    // during the linger change nothing, as condition is already set.
    if (!isActive) return;
    condition = true;
    if (tutorialName == "Transformer") ih::log::Info("ButtonPushed");
}

// A step turned off never reports, even when its action was done and it was lingering.
void MiniTutorial::TurnOff() {
    condition = false;
    isActive = false;
    StopRoutine("Waiting");
    Hide();
}

void MiniTutorial::Hide() {
    if (disText) {
        disText->SetText("");
        disText->entity()->SetActive(false);
    }
    for (const ih::Ref<ih::Entity>& e : onOff)
        if (e) e->SetActive(false);
}

}  // namespace ironhawk
