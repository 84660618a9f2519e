/*
 * Runs tutorial steps one after another, either from seq by index or by the step names held in
 * customArray. All ways of starting a step end in Start, which records it in currentTutorial. When
 * a step is over, CurrentTutorialCompleted clears that record and TutorialComplete picks what
 * follows. The sequence has priority until sequenceComplete is set. After that, or without a
 * sequence, completion advances the name list, or marks the tutorial done when that list is empty.
 */
#include "tutorials/tutorial_manager.h"

#include "base/global_strings.h"
#include "base/sound_manager.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/prefs.h"
#include "tutorials/tutorial_scene_manager.h"

namespace ironhawk {

static void MarkTutorialDone(ih::World& w) {
    if (ih::Prefs* prefs = ih::Prefs::Of(w)) {
        prefs->SetInt(Keys::Tu, 1);
        prefs->Save();
    }
}

void TutorialManager::StartTutorialSeq() {
    const ih::Prefs* prefs = ih::Prefs::Of(world());
    if (prefs && prefs->GetInt(Keys::Tu, 0) == 1) return;
    if (!isPlayingSequence) return;
    TriggerTutorial(seqIndex);
    if (skipTutorail) skipTutorail->entity()->SetActive(true);
}

void TutorialManager::Start(MiniTutorial* step) {
    step->StartTutorail();
    currentTutorial = step;
}

void TutorialManager::TriggerTutorial(int32_t index) {
    // The sound comes ahead of the range check, so a refused index still plays it.
    if (SoundManager* s = SoundManager::Instance.get()) s->EffectsSounds(s->buttonSound.get());
    if (index < 0 || size_t(index) >= seq.size() || !seq[size_t(index)]) {
        ih::log::Error("TutorialManager '{}': no step {} among {}", entity()->name(), index, seq.size());
        return;
    }
    Start(seq[size_t(index)].get());
}

// The pointer, name and list overloads ask this first. The index overload does not, so a sequence
// step can replace a running one.
bool TutorialManager::RefuseWhileRunning() const {
    if (!currentTutorial) return false;
    ih::log::Info("Already a tutorail running {}", currentTutorial->tutorialName);
    return true;
}

void TutorialManager::TriggerTutorial(MiniTutorial* tutorial) {
    if (RefuseWhileRunning() || !tutorial) return;
    Start(tutorial);
}

void TutorialManager::StartByName(const std::string& name) {
    // With duplicate names the first match starts; null entries are skipped.
    for (const ih::Ref<MiniTutorial>& step : seq)
        if (step && step->tutorialName == name) {
            Start(step.get());
            ih::log::Info("you have stared : {}", name);
            return;
        }
    ih::log::Info("Sequence Not Found");
}

void TutorialManager::TriggerTutorial(std::string tutorial) {
    if (RefuseWhileRunning()) return;
    StartByName(tutorial);
}

void TutorialManager::TriggerTutorial(const std::vector<std::string>& index) {
    if (RefuseWhileRunning()) return;
    // A customArray that is already filled wins: the argument is ignored until the run ends and
    // empties it.
    if (customArray.empty()) CustomTutorialIndex(index);
    if (cusIndexSequence < 0 || size_t(cusIndexSequence) >= customArray.size()) {
        ih::log::Info("Sequence Not Found");
        return;
    }
    StartByName(customArray[size_t(cusIndexSequence)]);
}

std::vector<std::string> TutorialManager::CustomTutorialIndex(const std::vector<std::string>& arr) {
    customArray.insert(customArray.end(), arr.begin(), arr.end());
    return customArray;
}

void TutorialManager::CurrentTutorialCompleted() {
    // Cleared before TutorialComplete, because a custom run continues through an overload that
    // refuses while a step is recorded as running.
    currentTutorial = nullptr;
    ih::log::Info("CurrentTutorialCompleted");
    TutorialComplete();
}

void TutorialManager::TutorialComplete() {
    if (isPlayingSequence && !sequenceComplete) {
        // Zero means the end, since a following step has index 1 or higher: with 3 steps, 0 gives
        // 1, 1 gives 2 and 2 gives 0.
        const int32_t i = ManageIndex(seqIndex);
        if (i != 0) {
            TriggerTutorial(i);
            return;
        }
        ih::log::Info("Tutorial Complete Next Sequence");
        sequenceComplete = true;
        if (TutorialSceneManager* scene = TutorialSceneManager::Find(world())) scene->tutorialEnded();
        return;
    }
    if (customArray.empty()) {
        ih::log::Info("TRansformer Tutorial");
        MarkTutorialDone(world());
        currentTutorial = nullptr;
        ih::log::Info("Tutorial Complete Not Sequence ");
        return;
    }
    // With 3 names, positions 0 and 1 advance. At 2, 2 + 1 equals 3, so the run ends and the reset
    // lets a new list start at 0.
    if (size_t(cusIndexSequence) + 1 == customArray.size()) {
        ih::log::Info("Completed");
        cusIndexSequence = 0;
        customArray.clear();
        return;
    }
    cusIndexSequence += 1;
    TriggerTutorial(cusChecking);
}

int32_t TutorialManager::ManageIndex(int32_t i) {
    int32_t next = 0;
    // The signed cast makes an empty seq compare against -1, where the unsigned size minus 1 would
    // wrap.
    if (i < int32_t(seq.size()) - 1)
        next = i + 1;
    else
        ih::log::Info("Tutorial Sequence Complete");
    seqIndex = next;
    return next;
}

void TutorialManager::SkipTutorial() {
    if (TutorialSceneManager* scene = TutorialSceneManager::Find(world())) scene->tutorialEnded();
    for (const ih::Ref<MiniTutorial>& step : seq) {
        if (!step) continue;
        if (step->isActive) {
            step->ActionToComplete();
            step->isActive = false;
        }
        step->TurnOff();
        if (fire) fire->TurnOff();
    }
    currentTutorial = nullptr;
}

}  // namespace ironhawk
