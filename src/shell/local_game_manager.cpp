/*
 * Carries one play session from the stored scenario index to the next. OnStart checks the index
 * and schedules StartMission, which switches the scenario on. OnComplete picks and stores the
 * following index, then goes to the rate prompt or to a repeating check that ends in a
 * level-complete panel. Fail freezes time and opens the revive offer, from which revivePlayer
 * restores health and time. Panels changes only what is shown, so the handlers set the time scale
 * themselves.
 */
#include "shell/local_game_manager.h"

#include <limits>

#include "base/global_strings.h"
#include "base/sound_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_character.h"
#include "engine/runtime/device.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/scene_manager.h"
#include "missions/mega_mission_manager.h"
#include "missions/objective_manager.h"
#include "player/jet_controller.h"
#include "player/player_manager.h"
#include "services/analytics_manager.h"
#include "services/custom_ads_manager.h"
#include "services/drovan_ads_helper_class.h"
#include "services/velk_analytics_manager.h"
#include "shell/ui_manager.h"
#include "tutorials/tutorial_manager.h"

namespace ironhawk {

// The names given to Invoke and InvokeRepeating below are among the operations registered here, so
// a rename has to be made in both places.
void LocalGameManager::Describe(ih::TypeBuilder<LocalGameManager>& t) {
    t.Field("OnStart", &LocalGameManager::OnStartEvent)
        .Field("OnEnd", &LocalGameManager::OnEnd)
        .Field("customScenes", &LocalGameManager::customScenes)
        .Field("arrows", &LocalGameManager::arrows)
        .Field("cam", &LocalGameManager::cam)
        .Field("transformButton", &LocalGameManager::transformButton)
        .Op("StartMission", &LocalGameManager::StartMission)
        .Op("StartByChoice", &LocalGameManager::StartByChoice)
        .Op("StartTutorial", &LocalGameManager::StartTutorial)
        .Op("TutorialComplete", &LocalGameManager::TutorialComplete)
        .Op("AfterTutorialTransformation", &LocalGameManager::AfterTutorialTransformation)
        .Op("OnComplete", &LocalGameManager::OnComplete)
        .Op("CheckingRateUS", &LocalGameManager::CheckingRateUS)
        .Op("OnRateUS", &LocalGameManager::OnRateUS)
        .Op("OnLater", &LocalGameManager::OnLater)
        .Op("RateUsClear", &LocalGameManager::RateUsClear)
        .Op("CheckingForObjective", &LocalGameManager::CheckingForObjective)
        .Op("CheckingForVideoReward", &LocalGameManager::CheckingForVideoReward)
        .Op("IsAvailable", &LocalGameManager::IsAvailable)
        .Op("Fail", &LocalGameManager::Fail)
        .Op("OnWacthVideo", &LocalGameManager::OnWacthVideo)
        .Op("OnHealthUp", &LocalGameManager::OnHealthUp)
        .Op("OnCloseHealthUp", &LocalGameManager::OnCloseHealthUp)
        .Op("revivePlayer", &LocalGameManager::revivePlayer)
        .Op("OnLevelFail", &LocalGameManager::OnLevelFail)
        .Op("OnClose", &LocalGameManager::OnClose)
        .Op("OnLevelComple", &LocalGameManager::OnLevelComple)
        .Op("OnPause", &LocalGameManager::OnPause)
        .Op("OnResume", &LocalGameManager::OnResume)
        .Op("OnBack", &LocalGameManager::OnBack)
        .Op("OnNextLevel", &LocalGameManager::OnNextLevel)
        .Op("Reset", &LocalGameManager::Reset)
        .Op("ShowGameplayAd", &LocalGameManager::ShowGameplayAd)
        .Op("TurnOnArrows", &LocalGameManager::TurnOnArrows)
        .Op("TurnOffWeaponIcons", &LocalGameManager::TurnOffWeaponIcons)
        .Op("TurnOnWeaponIcons", &LocalGameManager::TurnOnWeaponIcons);
}

// --- Neighbours, reached through their static instances; an empty one is skipped ------------

void LocalGameManager::Effect(ih::Ref<ih::AudioClip> SoundManager::*clip) {
    if (SoundManager* s = SoundManager::Instance.get()) s->EffectsSounds((s->*clip).get());
}

void LocalGameManager::SetBackgroundVolume(float v) {
    SoundManager* s = SoundManager::Instance.get();
    if (!s) return;
    if (s->bgMission) s->bgMission->volume = v;
    if (s->bgAmbientCity) s->bgAmbientCity->volume = v;
}

// Changes the panel and nothing else. Without a UIManager the request is only logged and the
// caller carries on with its remaining steps.
void LocalGameManager::Panels(UIState state) {
    if (UIManager* ui = UIManager::instance.get())
        ui->UIHandler(state);
    else
        ih::log::Warning("LocalGameManager: no UIManager to show panel {}", int32_t(state));
}

static JetController* CurrentJet() {
    ih::Entity* player = PlayerManager::CurrentPlayer();
    return player ? player->GetComponent<JetController>() : nullptr;
}

void LocalGameManager::ResetCurrentSlider() {
    if (JetController* jet = CurrentJet())
        if (jet->sld) jet->sld->SetValue(0);
}

// A missing key and a missing store both read as 0. The callers depend on that: 0 is the first
// scenario for CurrentScene and "not yet" for seqComp and Rate.
int32_t LocalGameManager::StoredInt(const std::string& key) {
    const ih::Prefs* p = ih::Prefs::Of(world());
    return p ? p->GetInt(key, 0) : 0;
}

// Every write is followed at once by a flush.
void LocalGameManager::Store(const std::string& key, int32_t value) {
    ih::Prefs* p = ih::Prefs::Of(world());
    if (!p) {
        ih::log::Error("LocalGameManager: no store; \"{}\" = {} not kept", key, value);
        return;
    }
    p->SetInt(key, value);
    p->Save();
}

// --- Session -----------------------------------------------------------------------------

void LocalGameManager::OnCreate() {
    Store(Keys::Tu, 1);
    instance = this;
    // The session is handed over as a function that reads instance when called, not as a pointer
    // taken now, so a later reader gets whatever instance then holds.
    ConnectSession([]() -> GameSession* { return instance.get(); });
}

void LocalGameManager::OnStart() {
    if (AnalyticsManager* a = AnalyticsManager::Instance.get())
        a->ReportEvent("UserStarted_Gameplay");
    else
        ih::log::Warning(
            "LocalGameManager: no AnalyticsManager; \"UserStarted_Gameplay\" not sent");
    totalSesssions = 0;
    currentScene = StoredInt(Keys::CurrentScene);
    ih::log::Info("CurrentScene {}", currentScene);
    // The index comes from storage, so both ends are checked. With an empty scenario list every
    // index fails, 0 is chosen, and the bounds check in StartMission keeps it from being used.
    if (currentScene < 0 || size_t(currentScene) >= customScenes.size()) {
        // Possible only when a level's scenario list shrank between versions.
        ih::log::Warning("stored CurrentScene {} is outside the {} scenarios; playing scenario 0",
                         currentScene, customScenes.size());
        currentScene = 0;
    }
    seqComplete = StoredInt(Keys::seqComp);
    Invoke("StartMission", 4);
    DrovanAdsHelperClass::HideAllBannerAds();
    DrovanAdsHelperClass::ShowSmartBanner();
    SetBackgroundVolume(0.8f);
    if (SoundManager* s = SoundManager::Instance.get()) {
        s->ResumeEffects();
        s->CityBgSound(s->citybg.get());
    }
    // OnPause silences the listener, and several panels leave time nearly stopped when the scene
    // is left. Setting both here starts the session at full volume and normal speed whatever came
    // before.
    ih::AudioListenerVolume::Set(world(), 1);
    world().SetTimeScale(1);
}

void LocalGameManager::StartMission() {
    Effect(&SoundManager::missionStart);
    ++totalSesssions;
    ReportGeneralEventAndLog(entity()->name(),
                             "Total Objectives player = " + std::to_string(totalSesssions));
    // A negative index turns into a very large size_t and fails this comparison, so one test
    // covers both ends of the list.
    if (size_t(currentScene) < customScenes.size() && customScenes[size_t(currentScene)]) {
        ih::Entity* scenario = customScenes[size_t(currentScene)].get();
        ih::log::Info("StartMission: scenario {} '{}'", currentScene, scenario->name());
        scenario->SetActive(true);
    } else {
        ih::log::Warning("StartMission: no scenario at index {} of {}", currentScene,
                         customScenes.size());
    }
    // Fired even when no scenario was found, so listeners cannot take it as proof that one is
    // active.
    OnStartEvent.Invoke();
}

// The other way to start: the mission director gets OnComplete as its callback, so this route
// finishes through the same completion steps.
void LocalGameManager::StartByChoice() {
    if (MegaMissionManager* m = MegaMissionManager::megaMission.get())
        m->StartMission(ih::Callback<>::Bind(this, &LocalGameManager::OnComplete), "Enemy");
    else
        ih::log::Warning("StartByChoice: no mission director in the scene");
    OnStartEvent.Invoke();
}

// --- Tutorial hand-off ---------------------------------------------------------------------

void LocalGameManager::StartTutorial() {
    if (transformButton) transformButton->SetActive(false);
    if (TutorialManager* t = TutorialManager::instance.get())
        t->StartTutorialSeq();
    else
        ih::log::Warning("StartTutorial: no tutorial sequencer in the scene");
    ReportGeneralEventAndLog(entity()->name(), "Tutorial Started");
}

void LocalGameManager::TutorialComplete() {
    if (transformButton) transformButton->SetActive(true);
}

void LocalGameManager::AfterTutorialTransformation() {
    Invoke("StartMission", 2);
    ReportGeneralEventAndLog(entity()->name(), "Tutorial Completed");
}

// --- Completion ----------------------------------------------------------------------------

void LocalGameManager::OnComplete() {
    // Listeners run before the index moves on, so during OnEnd currentScene still names the
    // scenario just finished.
    OnEnd.Invoke();
    ResetCurrentSlider();
    const int32_t n = int32_t(customScenes.size());
    int32_t next;
    // Scenarios run in list order first, then at random. With 5 of them, finishing index 3 takes
    // the last branch and gives 4; finishing index 4 sets the seqComp flag and draws at random,
    // and later completions draw through the second branch. A draw may repeat the scenario just
    // played.
    if (currentScene >= n - 1 && seqComplete != 1) {
        Store(Keys::seqComp, 1);
        // Read back, not simply set to 1: without a store the member stays 0, and finishing the
        // last scenario enters this branch again.
        seqComplete = StoredInt(Keys::seqComp);
        next = world().random().Range(0, n);
    } else if (seqComplete == 1) {
        next = world().random().Range(0, n);
    } else {
        next = currentScene + 1;
    }
    currentScene = next;
    // Stored before any panel appears, so leaving from the rate prompt or the complete panel keeps
    // the progress.
    Store(Keys::CurrentScene, currentScene);
    Effect(&SoundManager::onComplete);
    // currentScene is already the next index here. After scenario 0 it is 1 and the prompt is
    // skipped; after scenario 1 it is 2 and the prompt can appear. A random draw of 0 or 1 skips
    // it too.
    if (StoredInt(Keys::Rate) == 1 || currentScene < 2)
        InvokeRepeating("CheckingForObjective", 4, 3);
    else
        Invoke("CheckingRateUS", 0.5f);
    // MainUIHandler::OnStart clears this flag and leaves out its own ad for that one visit to the
    // menu.
    CustomAdsManager::showMainMenuAd = true;
}

void LocalGameManager::CheckingRateUS() {
    SetBackgroundVolume(0);
    Effect(&SoundManager::onComplete);
    Panels(UIState::rateUS);
}

void LocalGameManager::OnRateUS() {
    if (ih::Device* d = ih::Device::Of(world())) d->OpenURL(GlobalStringsContainer::RATEUS);
    // Written whether or not the page could be opened; this value is what stops OnComplete from
    // prompting again.
    Store(Keys::Rate, 1);
    if (SoundManager* s = SoundManager::Instance.get()) s->StopObjectiveSound();
    VelkAnalyticsManager::ratePopRateUsClicked();
    InvokeRepeating("CheckingForObjective", 4, 3);
    Panels(UIState::gamePlay);
    SetBackgroundVolume(0.8f);
}

// Nothing is stored: the prompt comes again at the next completion that qualifies.
void LocalGameManager::OnLater() {
    if (SoundManager* s = SoundManager::Instance.get()) s->StopObjectiveSound();
    InvokeRepeating("CheckingForObjective", 4, 2);
    Panels(UIState::gamePlay);
    SetBackgroundVolume(0.8f);
    VelkAnalyticsManager::ratePopLaterClicked();
}

// Polls until the objective panel is closed. A missing manager or panel counts as closed, so
// completion is not held up.
void LocalGameManager::CheckingForObjective() {
    ObjectiveManager* o = ObjectiveManager::instance.get();
    if (o && o->panel && o->panel->activeSelf()) return;
    // The repeating call must end here, or it would come round again and reopen the panel and
    // freeze time once more.
    CancelInvoke("CheckingForObjective");
    CheckingForVideoReward();
}

void LocalGameManager::CheckingForVideoReward() {
    if (CustomAdsManager::isRewardedVideoLoaded()) {
        IsAvailable();
        return;
    }
    Panels(UIState::levelComplete);
    world().SetTimeScale(kFrozen);
}

void LocalGameManager::IsAvailable() {
    Panels(UIState::levelCompleteVideoPanel);
    world().SetTimeScale(kFrozen);
}

void LocalGameManager::OnLevelComple() {
    world().SetTimeScale(1);
    Panels(UIState::levelComplete);
}

// --- Failure and revive --------------------------------------------------------------------

void LocalGameManager::Fail(LevelFailReason reason) {
    Effect(&SoundManager::onComplete);
    levelFail = reason;
    switch (reason) {
        case LevelFailReason::timeUp:
        case LevelFailReason::healthDown:
        case LevelFailReason::carReach:
            world().SetTimeScale(kFrozen);
            Panels(UIState::rewardedVideo);
            break;
    }
    CustomAdsManager::ShowGPEndAd();
    ih::log::Info("Fail");
}

// The revive is the video's reward: it comes when the video closes watched to its end, and
// not when it is closed early. With no video ready the player is revived at once.
void LocalGameManager::OnWacthVideo() {
    // For timeUp and carReach a call here does nothing, although Fail opens the same panel for
    // them.
    if (levelFail != LevelFailReason::healthDown) return;
    if (CustomAdsManager::isRewardedVideoLoaded()) {
        DrovanAdsHelperClass::ShowRewardedVideo(ih::Callback<>::Bind(this, &LocalGameManager::revivePlayer));
        return;
    }
    revivePlayer();
}

void LocalGameManager::OnHealthUp() {
    if (CustomAdsManager::isRewardedVideoLoaded()) {
        VelkAnalyticsManager::reviveUsedFromPop();
        CustomAdsManager::ShowRewardedVideo();
    }
    revivePlayer();
    StartMission();
}

// The robot form is the shooter kit's character with its animator; the car form has its own
// health, which a revive leaves alone.
void LocalGameManager::revivePlayer() {
    Panels(UIState::gamePlay);
    ih::Entity* player = PlayerManager::CurrentPlayer();
    ih::ShooterCharacter* robot = player ? player->GetComponent<ih::ShooterCharacter>() : nullptr;
    // The robot is refilled only when the player has both the character and the Animator;
    // otherwise a JetController, if there is one, gets its own health refilled. With neither, only
    // the panel and the time scale are restored.
    if (robot && player->GetComponent<ih::Animator>()) robot->currentHealth = robot->maxHealth;
    else if (JetController* jet = CurrentJet()) jet->currentHealh = jet->maxHealth;
    world().SetTimeScale(1);
    Effect(&SoundManager::buttonSound);
}

void LocalGameManager::OnCloseHealthUp() {
    StartMission();
    world().SetTimeScale(1);
    Panels(UIState::gamePlay);
    Effect(&SoundManager::buttonSound);
}

void LocalGameManager::OnLevelFail() {
    world().SetTimeScale(kFrozenFail);
    Panels(UIState::levelFail);
}

// Leaves the time scale as it finds it, so play frozen by Fail stays at kFrozen and does not move
// to kFrozenFail.
void LocalGameManager::OnClose() {
    Panels(UIState::levelFail);
}

// --- Pause and resume ----------------------------------------------------------------------

void LocalGameManager::OnPause() {
    Effect(&SoundManager::buttonSound);
    ih::AudioListenerVolume::Set(world(), 0);
    world().SetTimeScale(kFrozen);
    if (SoundManager* s = SoundManager::Instance.get()) s->PauseAll();
    Panels(UIState::pause);
    ResetCurrentSlider();
}

// Every resume requests an interstitial.
void LocalGameManager::OnResume() {
    // Sources and listener volume come back before the click is requested, or it would fall on a
    // muted listener.
    if (SoundManager* s = SoundManager::Instance.get()) s->ResumeAll();
    ih::AudioListenerVolume::Set(world(), 1);
    if (cam)
        if (auto* listener = cam->GetComponent<ih::AudioListener>()) listener->SetEnabled(true);
    Effect(&SoundManager::buttonSound);
    world().SetTimeScale(1);
    Panels(UIState::resume);
    CustomAdsManager::ShowGPEndAd();
}

// --- Panel buttons -------------------------------------------------------------------------

// The sound player survives the scene change, so the click is heard after the load is asked for.
void LocalGameManager::OnBack() {
    if (ih::SceneManager* sm = ih::SceneManager::Of(world()))
        sm->LoadScene(GlobalStringsContainer::MAINMENU);
    if (SoundManager* s = SoundManager::Instance.get()) s->ResumeEffects();
    Effect(&SoundManager::buttonSound);
}

// The scenario is not passed along: the gameplay scene is loaded afresh and its OnStart reads the
// index that OnComplete stored.
void LocalGameManager::OnNextLevel() {
    Effect(&SoundManager::buttonSound);
    if (ih::SceneManager* sm = ih::SceneManager::Of(world()))
        sm->LoadScene(GlobalStringsContainer::GAMEPLAY);
}

// Failing writes no index, so after a failure the reload plays the same scenario again; after a
// completion it plays the newly stored one.
void LocalGameManager::Reset() {
    world().SetTimeScale(1);
    if (SoundManager* s = SoundManager::Instance.get()) s->ResumeEffects();
    if (ih::SceneManager* sm = ih::SceneManager::Of(world()))
        sm->LoadScene(world().activeSceneIndex);
}

void LocalGameManager::ShowGameplayAd() {
    CustomAdsManager::ShowGPEndAd();
}

void LocalGameManager::TurnOnArrows(bool onOf) {
    if (arrows) arrows->SetActive(onOf);
}

ih::Entity* LocalGameManager::GetClosestEnemy(std::vector<ih::Ref<ih::Entity>>& enemies,
                                              ih::Entity* fromThis) {
    // Done before the check of fromThis, so the caller's list is cleaned even when null is
    // returned. It also lets the loop below dereference its entries without testing them.
    std::erase_if(enemies, [](const ih::Ref<ih::Entity>& e) { return !e || !e->IsAlive(); });
    if (!fromThis) {
        ih::log::Warning("GetClosestEnemy: no position to measure from");
        return nullptr;
    }
    const ih::Vec3 p = fromThis->position();
    float best = std::numeric_limits<float>::infinity();
    ih::Entity* result = nullptr;
    for (const auto& e : enemies) {
        const ih::Vec3 d = e->position() - p;
        // Squared distance gives the same order without a root: an offset of (3, 4, 0) scores 25
        // and beats (0, 6, 0) with 36. If fromThis is itself in the list, it scores 0.
        const float dist = glm::dot(d, d);
        // Infinity lets the first entry at a finite distance win, and the strict comparison keeps
        // the earlier of equal ones.
        if (dist < best) {
            best = dist;
            result = e.get();
        }
    }
    if (result) ih::log::Info("best target{}", result->name());
    return result;
}

}  // namespace ironhawk
