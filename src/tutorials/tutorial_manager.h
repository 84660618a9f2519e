#pragma once
// The tutorial sequencer: plays its steps in order (or a custom run by step names), one at a
// time, while the tutorial is not done (stored "Tu" is not 1), and ends the tutorial scene
// after the last step or on skip.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "tutorials/mini_tutorial.h"

namespace ironhawk {

class TutorialManager : public ih::Component {
    IH_OBJECT(TutorialManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<TutorialManager>& t) {
        t.Field("seq", &TutorialManager::seq)
            .Field("seqIndex", &TutorialManager::seqIndex)
            .Field("isPlayingSequence", &TutorialManager::isPlayingSequence)
            .Field("sequenceComplete", &TutorialManager::sequenceComplete)
            .Field("fire", &TutorialManager::fire)
            .Field("jump", &TutorialManager::jump)
            .Field("joystick", &TutorialManager::joystick)
            .Field("aim", &TutorialManager::aim)
            .Field("panCamera", &TutorialManager::panCamera)
            .Field("customArray", &TutorialManager::customArray)
            .Field("cusIndexSequence", &TutorialManager::cusIndexSequence)
            .Field("cusChecking", &TutorialManager::cusChecking)
            .Field("skipTutorail", &TutorialManager::skipTutorail)
            .Op("StartTutorialSeq", &TutorialManager::StartTutorialSeq)
            .Op("TriggerTutorial", static_cast<void (TutorialManager::*)(int32_t)>(&TutorialManager::TriggerTutorial))
            .Op("TriggerTutorial",
                static_cast<void (TutorialManager::*)(MiniTutorial*)>(&TutorialManager::TriggerTutorial))
            .Op("TriggerTutorial",
                static_cast<void (TutorialManager::*)(std::string)>(&TutorialManager::TriggerTutorial))
            .Op("PlaySequence", &TutorialManager::PlaySequence)
            .Op("SkipTutorial", &TutorialManager::SkipTutorial);
    }
    static inline ih::Ref<TutorialManager> instance;

    std::vector<ih::Ref<MiniTutorial>> seq;  // the steps in playing order
    int32_t seqIndex = 0;                    // the current step
    bool isPlayingSequence = false;          // the steps play in order
    bool sequenceComplete = false;
    ih::Ref<MiniTutorial> currentTutorial;  // the running step; none between steps
    ih::Ref<MiniTutorial> fire, jump, joystick, aim, panCamera;
    std::vector<std::string> customArray;  // the step names of a custom run
    int32_t cusIndexSequence = 0;          // position in customArray
    std::vector<std::string> cusChecking;  // handed to the next step of a custom run
    ih::Ref<ih::Button> skipTutorail;

    void OnEnable() override { instance = this; }

    void StartTutorialSeq();
    // Plays the button sound and starts step `index` of the sequence, running step or not.
    void TriggerTutorial(int32_t index);
    void TriggerTutorial(MiniTutorial* tutorial);
    void TriggerTutorial(std::string tutorial);
    void TriggerTutorial(const std::vector<std::string>& index);
    void PlaySequence(int32_t index) { TriggerTutorial(index); }
    std::vector<std::string> CustomTutorialIndex(const std::vector<std::string>& arr);
    bool IsPlayingSequence() const { return isPlayingSequence; }
    void CurrentTutorialCompleted();
    void TutorialComplete();
    int32_t ManageIndex(int32_t i);
    void SkipTutorial();

private:
    bool RefuseWhileRunning() const;
    void Start(MiniTutorial* step);
    void StartByName(const std::string& name);
};

}  // namespace ironhawk
