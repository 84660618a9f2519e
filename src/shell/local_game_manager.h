#pragma once
// The controller of one play session in the gameplay scene: which scenario to play and the way
// through the scenarios across sessions, the scenario start a few seconds in, completion and
// failure, the panels and the game time scale around them, the rate-us prompt, the revive
// offer, pause and resume, and the panel buttons. One per gameplay scene; dies with it.
#include <string>
#include <vector>

#include "base/game_session.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "engine/render/camera.h"

namespace ironhawk {

class SoundManager;
enum class UIState : int32_t;

class LocalGameManager : public ih::Component, public GameSession {
    IH_OBJECT(LocalGameManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<LocalGameManager>& t);

    // Frozen play: behind the pause panel, the revive offer and the level-complete panels, and
    // behind the level-fail panel. Never exactly 0.
    static constexpr float kFrozen = 0.00001f;
    static constexpr float kFrozenFail = 0.000001f;

    static inline ih::Ref<LocalGameManager> instance;

    LevelFailReason levelFail = LevelFailReason::timeUp;
    // "OnStart" in content: the name of the scene-start hook is taken by the engine.
    ih::EventList OnStartEvent;
    ih::EventList OnEnd;
    // The scenarios of the level in play order (switched-off objects; switching one on starts it).
    std::vector<ih::Ref<ih::Entity>> customScenes;
    int32_t currentScene = 0;
    int32_t seqComplete = 0;
    int32_t totalSesssions = 0;
    ih::Ref<ih::Entity> arrows;
    ih::Ref<ih::Camera> cam;  // may be empty
    ih::Ref<ih::Entity> transformButton;

    void OnCreate() override;
    void OnStart() override;

    void StartMission();
    void StartByChoice();
    void StartTutorial();
    void TutorialComplete();
    void AfterTutorialTransformation();
    void OnComplete() override;
    void CheckingRateUS();
    void OnRateUS();
    void OnLater();
    void RateUsClear() {}
    void CheckingForObjective();
    void CheckingForVideoReward();
    void IsAvailable();
    void Fail(LevelFailReason reason) override;
    void OnWacthVideo();
    void OnHealthUp();
    void OnCloseHealthUp();
    void revivePlayer();
    void OnLevelFail() override;
    void OnClose();
    void OnLevelComple();
    void OnPause();
    void OnResume();
    void OnBack();
    void OnNextLevel();
    void Reset();
    void ShowGameplayAd();
    void TurnOnArrows(bool onOf) override;
    void TurnOffWeaponIcons() {}
    void TurnOnWeaponIcons() {}

    // The nearest live entry to fromThis (the earlier of equal ones), or null. Empty and
    // destroyed entries are removed from the caller's list.
    ih::Entity* GetClosestEnemy(std::vector<ih::Ref<ih::Entity>>& enemies, ih::Entity* fromThis);

private:
    void Effect(ih::Ref<ih::AudioClip> SoundManager::*clip);
    void SetBackgroundVolume(float v);
    void Panels(UIState s);
    void ResetCurrentSlider();
    int32_t StoredInt(const std::string& key);
    void Store(const std::string& key, int32_t value);
};

}  // namespace ironhawk
