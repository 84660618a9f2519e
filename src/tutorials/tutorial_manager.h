#pragma once
// The tutorial sequencer. Here: its registration and the start of its sequence, which plays only
// while the tutorial is not done (stored "Tu" is not 1).
#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace ironhawk {

class TutorialManager : public ih::Component {
    IH_OBJECT(TutorialManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<TutorialManager>& t) {
        t.Field("seqIndex", &TutorialManager::seqIndex)
            .Field("isPlayingSequence", &TutorialManager::isPlayingSequence)
            .Field("skipTutorail", &TutorialManager::skipTutorail)
            .Op("StartTutorialSeq", &TutorialManager::StartTutorialSeq)
            .Op("TriggerTutorial", &TutorialManager::TriggerTutorial);
    }
    static inline ih::Ref<TutorialManager> instance;

    int32_t seqIndex = 0;            // the current step
    bool isPlayingSequence = false;  // the steps play in order
    ih::Ref<ih::Button> skipTutorail;

    void OnEnable() override { instance = this; }

    void StartTutorialSeq();
    // Plays the button sound and starts step `index` of the sequence.
    void TriggerTutorial(int32_t index);
};

}  // namespace ironhawk
