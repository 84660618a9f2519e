#pragma once
// The tutorial scene: the start tip, the sequencer, the end tip and the way on to the gameplay
// scene.
#include "base/singletons.h"
#include "engine/core/entity.h"
#include "tutorials/tutorial_manager.h"

namespace ironhawk {

class TutorialSceneManager : public ExpiringSingleton<TutorialSceneManager> {
    IH_OBJECT(TutorialSceneManager, ExpiringSingleton<TutorialSceneManager>)
public:
    static void Describe(ih::TypeBuilder<TutorialSceneManager>& t) {
        t.Field("startTipPanel", &TutorialSceneManager::startTipPanel)
            .Field("endTipPanel", &TutorialSceneManager::endTipPanel)
            .Field("tuts", &TutorialSceneManager::tuts)
            .Op("startTutorials", &TutorialSceneManager::startTutorials)
            .Op("tutorialEnded", &TutorialSceneManager::tutorialEnded)
            .Op("loadNextScene", &TutorialSceneManager::loadNextScene)
            .Op("showInitialStartingTip", &TutorialSceneManager::showInitialStartingTip);
    }
    ih::Ref<ih::Entity> startTipPanel, endTipPanel;
    ih::Ref<TutorialManager> tuts;

    // The singleton's instance; once the first tutorial scene is gone the singleton stays
    // empty for the run, so a later tutorial scene is served by its own manager.
    static TutorialSceneManager* Find(ih::World& w);

    void OnStart() override;
    void startTutorials();
    void tutorialEnded();
    void loadNextScene();
    void showInitialStartingTip() {}
};

}  // namespace ironhawk
