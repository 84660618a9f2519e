#include "tutorials/tutorial_manager.h"

#include "base/global_strings.h"
#include "base/sound_manager.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/prefs.h"

namespace ironhawk {

void TutorialManager::StartTutorialSeq() {
    const ih::Prefs* prefs = ih::Prefs::Of(world());
    if (prefs && prefs->GetInt(Keys::Tu, 0) == 1) return;
    if (!isPlayingSequence) return;
    TriggerTutorial(seqIndex);
    if (skipTutorail) skipTutorail->entity()->SetActive(true);
}

void TutorialManager::TriggerTutorial(int32_t index) {
    if (SoundManager* s = SoundManager::Instance.get()) s->EffectsSounds(s->buttonSound.get());
    // The steps join with the tutorial steps themselves; until then there is none to start.
    ih::log::Warning("TutorialManager '{}': no tutorial step {} to start", entity()->name(), index);
}

}  // namespace ironhawk
