/*
 * Frames a tutorial run: city sound and a tip at scene start, the step sequencer once
 * startTutorials is called, then the done flag and the end tip. TutorialManager reaches
 * tutorialEnded through Find after its last sequence step or on a skip. Moving on to gameplay is a
 * separate call, loadNextScene.
 */
#include "tutorials/tutorial_scene_manager.h"

#include "base/global_strings.h"
#include "base/sound_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/scene_manager.h"

namespace ironhawk {

TutorialSceneManager* TutorialSceneManager::Find(ih::World& w) {
    if (TutorialSceneManager* m = Instance()) return m;
    const std::vector<TutorialSceneManager*> own = w.FindObjectsOfType<TutorialSceneManager>();
    // Null when this scene holds no manager either, so callers check the result.
    if (own.empty()) return nullptr;
    ih::log::Info("TutorialSceneManager: the first tutorial scene is gone; using '{}' of this scene",
                  own.front()->entity()->name());
    return own.front();
}

void TutorialSceneManager::OnStart() {
    if (SoundManager* s = SoundManager::Instance.get()) s->CityBgSound(s->citybg.get());
    if (startTipPanel) startTipPanel->SetActive(true);
}

void TutorialSceneManager::startTutorials() {
    if (startTipPanel) startTipPanel->SetActive(false);
    if (tuts)
        tuts->StartTutorialSeq();
    else
        ih::log::Error("TutorialSceneManager '{}': no tutorial sequencer (tuts)", entity()->name());
}

// A repeat call stores the same value 1 again. Without preferences the end tip still shows.
void TutorialSceneManager::tutorialEnded() {
    ih::Prefs* prefs = ih::Prefs::Of(world());
    if (prefs) prefs->SetInt(Keys::Tu, 1);
    if (endTipPanel) endTipPanel->SetActive(true);
    if (prefs) prefs->Save();
}

void TutorialSceneManager::loadNextScene() {
    if (ih::SceneManager* sm = ih::SceneManager::Of(world())) sm->LoadScene(GlobalStringsContainer::GAMEPLAY);
}

}  // namespace ironhawk
