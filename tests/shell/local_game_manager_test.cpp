// The session manager: scenario start, progression across sessions, the rate-us prompt, the
// objective wait, failure and revive, pause and resume, the panel buttons, GetClosestEnemy.
#include "shell/local_game_manager.h"

#include <set>

#include "base/sound_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/sdk/ads_wrapper.h"
#include "engine/kits/shooter_character.h"
#include "engine/ui/button.h"
#include "missions/mega_mission_manager.h"
#include "missions/objective_manager.h"
#include "player/jet_controller.h"
#include "player/player_manager.h"
#include "services/custom_ads_manager.h"
#include "shell/shell_fixtures.h"
#include "shell/ui_manager.h"
#include "tutorials/tutorial_manager.h"

namespace shelltest {
namespace {

using ironhawk::LevelFailReason;
using ironhawk::LocalGameManager;
using ironhawk::SoundManager;
using ironhawk::UIState;

// Needed just as a scene to change to; it has no managers, so the session's own are gone once it
// is loaded.
const char* kMainMenu = R"({"entities": [{"name": "Menu"}]})";

// A fixture for whole sessions. Start stores keys and loads the gameplay scene, the tests then
// call the manager's handlers and move game time, and the checks read stored keys, active panels
// and the game's trace.
class Session : public ::testing::Test {
protected:
    // A gameplay scene with n scenarios (and a main menu), keys stored first, then loaded and
    // started (one frame).
    void Start(int n, std::map<std::string, int> keys = {}, bool analytics = true,
               const std::string& extra = "", ojson settings = shelltest::DefaultSettings()) {
        game.reset();  // one run at a time
        game = std::make_unique<Game>(std::vector<std::pair<std::string, std::string>>{
            {"GamePlayWithBike", GameplayScene(n, analytics, extra)}, {"MainMenu", kMainMenu}}, settings);
        // Stored before Load, because the session reads its scenario and flags from the store
        // while it starts.
        for (auto& [k, v] : keys) game->prefs->SetInt(k, v);
        game->prefs->Save();
        game->Load("GamePlayWithBike");
        game->Frame();
    }
    // Looked up on each call, since reloading the scene makes a new manager. A reference kept
    // across a reload would point to the old one.
    LocalGameManager& gm() { return *LocalGameManager::instance; }
    // Gives -1 for a key that was never stored.
    int Stored(const std::string& key) { return game->prefs->GetInt(key, -1); }
    bool ScenarioActive(int i) {
        // A scenario whose entity is gone counts as inactive.
        ih::Entity* e = gm().customScenes[size_t(i)].get();
        return e && e->activeSelf();
    }
    std::vector<ojson> AdShows(size_t from) {
        std::vector<ojson> out;
        // The ads trace holds other operations too; just the "show" lines count as an ad put on
        // screen.
        for (auto& l : game->Lines("ads", from))
            if (l["op"] == "show") out.push_back(l);
        return out;
    }
    // The game time at which a panel was last shown, or -1.
    double ShownAt(const std::string& path, size_t from = 0) {
        // Each match overwrites the last, so the latest showing wins.
        double t = -1;
        for (auto& l : game->Lines("panel.active", from))
            if (l["path"] == path && l["active"] == true) t = l["t"].get<double>();
        return t;
    }
    void LoadRewarded() {
        // Loading takes game time, hence the 0.6 seconds before asking. A failed ASSERT in here
        // leaves this helper but not the test that called it.
        ih::AdsWrapper::Of(game->w())->LoadRewarded("rewarded");
        game->RunFor(0.6);
        ASSERT_TRUE(ironhawk::CustomAdsManager::isRewardedVideoLoaded());
    }
    std::unique_ptr<Game> game;
};

TEST_F(Session, FirstSessionStoresTuAndStartsScenarioZeroAtFourSecondsOfGameTime) {
    // Built without Start, which would already run a frame, so that the state between Load and the
    // first frame can be looked at.
    game = std::make_unique<Game>(
        std::vector<std::pair<std::string, std::string>>{{"GamePlayWithBike", GameplayScene(3)}});
    game->Load("GamePlayWithBike");
    // At creation, before any frame: "Tu" stored and flushed; the player starts as the eagle.
    auto sets = game->Lines("prefs.set");
    // The first write to the store must be "Tu", and the single flush shows that it was also saved
    // before any frame ran.
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets[0]["key"], "Tu");
    EXPECT_EQ(sets[0]["value"], 1);
    EXPECT_EQ(game->Lines("prefs.flush").size(), 1u);
    EXPECT_EQ(ironhawk::PlayerManager::instance->currentPlayer->name(), "Eagle");

    game->Frame();
    auto events = game->Lines("analytics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "UserStarted_Gameplay");
    EXPECT_EQ(game->Sounds("SoundManager/CityAmbience"), std::vector<std::string>{"play:citybg"});
    EXPECT_FLOAT_EQ(SoundManager::Instance->bgAmbientCity->volume, 0.8f);
    EXPECT_FLOAT_EQ(SoundManager::Instance->bgMission->volume, 0.8f);
    EXPECT_EQ(game->timeScale(), 1.0f);
    EXPECT_EQ(ih::AudioListenerVolume::Get(game->w()), 1.0f);
    EXPECT_EQ(gm().currentScene, 0);
    EXPECT_EQ(gm().totalSesssions, 0);
    EXPECT_TRUE(game->Logged("CurrentScene 0"));

    // 3.95 and 4.05 lie on either side of the start at four seconds, so both a start too early and
    // one too late would fail.
    game->RunUntilGameTime(3.95);
    EXPECT_FALSE(ScenarioActive(0));
    game->RunUntilGameTime(4.05);
    EXPECT_TRUE(ScenarioActive(0));
    EXPECT_FALSE(ScenarioActive(1));
    // Counts scenarios started, so it stays 0 until the delayed start has run.
    EXPECT_EQ(gm().totalSesssions, 1);
    EXPECT_EQ(game->Sounds("SoundManager/Effects"),
              std::vector<std::string>{"oneshot:missionStart"});
}

TEST_F(Session, CompletionChoosesTheNextScenarioAndPromptsFromTheThirdOnUnlessRated) {
    struct Case {
        int stored, seqComp, rate;
        int next;  // -1: random
        bool prompt;
    };
    // Completion stores the scenario after the current one, and the prompt depends on that new
    // number: stored 0 gives 1 and no prompt, stored 1 gives 2 and the prompt, unless "Rate" is 1.
    const Case cases[] = {
        {0, 0, 0, 1, false},  // below 2: objective wait, no prompt
        {1, 0, 0, 2, true},   // 2: prompt 0.5 s later
        {1, 0, 1, 2, false},  // rated: never again
        {3, 0, 0, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + " rate " + std::to_string(c.rate));
        // Every row gets a new game, so panels, volumes and pending calls of the row before cannot
        // leak into it.
        Start(5, {{"CurrentScene", c.stored}, {"seqComp", c.seqComp}, {"Rate", c.rate}});
        const size_t mark = game->Mark();
        gm().OnComplete();
        EXPECT_EQ(Stored("CurrentScene"), c.next);
        EXPECT_EQ(Stored("seqComp"), c.seqComp);
        EXPECT_TRUE(ironhawk::CustomAdsManager::showMainMenuAd);
        EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
                  std::vector<std::string>{"oneshot:onComplete"});
        // Completion schedules the objective wait just where no prompt is due; with a prompt, the
        // wait begins when the player answers it.
        EXPECT_EQ(gm().IsInvoking("CheckingForObjective"), !c.prompt);
        // Just past the prompt's delay of half a second and well before the first objective check
        // at four.
        game->RunFor(0.55);
        EXPECT_EQ(ActivePanels(), std::vector<std::string>{c.prompt ? "RateUs" : "HUD"});
        EXPECT_EQ(game->timeScale(), 1.0f);  // the prompt leaves the time scale alone
        if (c.prompt) {
            EXPECT_FLOAT_EQ(SoundManager::Instance->bgAmbientCity->volume, 0.0f);
            EXPECT_FLOAT_EQ(SoundManager::Instance->bgMission->volume, 0.0f);
            // The sound plays twice: once for the completion and once more when the prompt opens.
            EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
                      (std::vector<std::string>{"oneshot:onComplete", "oneshot:onComplete"}));
        }
    }
}

TEST_F(Session, CompletingTheLastScenarioInOrderSetsSeqCompThenEveryNextIsRandom) {
    // Scenario 2 is the last of three, so completing it ends the ordered run.
    Start(3, {{"CurrentScene", 2}});
    gm().OnComplete();
    EXPECT_EQ(Stored("seqComp"), 1);
    EXPECT_EQ(gm().seqComplete, 1);
    std::set<int> seen;
    // With even odds, 60 draws from three scenarios miss one of them less than once in a billion
    // runs, so the check for all three values is steady.
    for (int i = 0; i < 60; ++i) {
        gm().currentScene = 0;  // would be sequential without seqComp
        gm().OnComplete();
        const int next = Stored("CurrentScene");
        ASSERT_GE(next, 0);
        ASSERT_LT(next, 3);
        seen.insert(next);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Session, ASingleScenarioSetsSeqCompAtItsFirstCompletionAndStoresZero) {
    // Scenario 0 is both first and last here, and a random choice among one can give just 0.
    Start(1);
    gm().OnComplete();
    EXPECT_EQ(Stored("seqComp"), 1);
    EXPECT_EQ(Stored("CurrentScene"), 0);
}

TEST_F(Session, EachSessionPlaysTheScenarioStoredByTheLastCompletion) {
    Start(3);
    game->RunUntilGameTime(4.1);
    ASSERT_TRUE(ScenarioActive(0));
    gm().OnComplete();
    // Past the first objective check at four seconds, which finds no objective open and shows the
    // panel.
    game->RunFor(4.1);
    ASSERT_EQ(ActivePanels(), std::vector<std::string>{"LevelComplete"});
    gm().OnNextLevel();  // reloads the gameplay scene at the end of the frame
    // The first frame ends with the reload, the second one starts the new scene's components.
    game->Frame();
    game->Frame();
    EXPECT_EQ(gm().currentScene, 1);
    EXPECT_EQ(game->timeScale(), 1.0f);
    // The wait is counted from the present time, because the game clock has already run on through
    // the earlier session.
    game->RunUntilGameTime(game->w().time().time + 4.1);
    EXPECT_FALSE(ScenarioActive(0));
    EXPECT_TRUE(ScenarioActive(1));
}

TEST_F(Session, AStoredScenarioOutsideTheListStartsScenarioZeroWithAWarning) {
    // Far beyond the list, exactly one past its last index 2, and negative.
    for (int stored : {9, 3, -2}) {
        SCOPED_TRACE(stored);
        Start(3, {{"CurrentScene", stored}});
        EXPECT_EQ(gm().currentScene, 0);
        bool warned = false;
        for (auto& l : game->Lines("log"))
            warned |= l["level"] == "warning" &&
                      l["msg"].get<std::string>().find("CurrentScene") != std::string::npos;
        EXPECT_TRUE(warned);
        game->RunUntilGameTime(4.1);
        EXPECT_TRUE(ScenarioActive(0));
    }
}

TEST_F(Session, LaterStoresNothingSoThePromptReturnsWhileRateStoresRateAndEndsIt) {
    // Six scenarios starting at 1 leave room for three completions, to 2, 3 and 4, without
    // reaching the end of the list.
    Start(6, {{"CurrentScene", 1}});
    gm().OnComplete();  // -> 2
    game->RunFor(0.55);
    ASSERT_EQ(ActivePanels(), std::vector<std::string>{"RateUs"});
    size_t mark = game->Mark();
    gm().OnLater();
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"HUD"});
    // Still -1, so nothing was stored and the next completion may prompt again.
    EXPECT_EQ(Stored("Rate"), -1);
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark), std::vector<std::string>{"stop:-"});
    EXPECT_FLOAT_EQ(SoundManager::Instance->bgAmbientCity->volume, 0.8f);
    EXPECT_FLOAT_EQ(SoundManager::Instance->bgMission->volume, 0.8f);
    // OnLater has started the objective wait. Left running, it could show the level-complete panel
    // in the middle of the next prompt.
    gm().CancelInvoke("CheckingForObjective");

    gm().OnComplete();  // -> 3: the prompt again
    game->RunFor(0.55);
    ASSERT_EQ(ActivePanels(), std::vector<std::string>{"RateUs"});
    mark = game->Mark();
    gm().OnRateUS();
    auto urls = game->Lines("url", mark);
    ASSERT_EQ(urls.size(), 1u);
    // Compared with the constant itself, so a changed address needs no change here.
    EXPECT_EQ(urls[0]["address"], ironhawk::GlobalStringsContainer::RATEUS);
    EXPECT_EQ(Stored("Rate"), 1);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"HUD"});
    gm().CancelInvoke("CheckingForObjective");

    gm().OnComplete();  // -> 4: rated, no prompt
    // Once rated, completion takes the other branch: no prompt is scheduled and the objective wait
    // starts at once.
    EXPECT_FALSE(gm().IsInvoking("CheckingRateUS"));
    EXPECT_TRUE(gm().IsInvoking("CheckingForObjective"));
}

TEST_F(Session, TheObjectiveWaitStartsAfterFourSecondsAndRepeatsEveryThreeOrTwo) {
    struct Case {
        const char* start;
        double period;
    };
    for (const Case c : {Case{"OnComplete", 3}, Case{"OnRateUS", 3}, Case{"OnLater", 2}}) {
        SCOPED_TRACE(c.start);
        Start(5);
        // An open objective panel holds the wait back, so the first check at four seconds has to
        // try again later.
        ironhawk::ObjectiveManager::instance->panel->SetActive(true);  // a closing line on screen
        const double t0 = game->w().time().time;
        const size_t mark = game->Mark();
        // Called by name, so one loop can cover the three ways into the wait.
        game->w().CallOperation(&gm(), ih::Name::Of(c.start));
        game->RunUntilGameTime(t0 + 4.5);
        EXPECT_EQ(ShownAt("Canvas/LevelComplete", mark), -1);  // the first check found it open
        ironhawk::ObjectiveManager::instance->panel->SetActive(false);
        // The second check comes one period after the first: at 4 + 3 = 7 seconds for OnComplete
        // and OnRateUS, at 4 + 2 = 6 for OnLater. The extra 0.1 leaves room for the frame that
        // runs it.
        game->RunUntilGameTime(t0 + 4 + c.period + 0.1);
        EXPECT_NEAR(ShownAt("Canvas/LevelComplete", mark), t0 + 4 + c.period, 0.02);
        EXPECT_FLOAT_EQ(game->timeScale(), LocalGameManager::kFrozen);
        // The wait ends itself once the panel is up; otherwise it would show the panel again at
        // every period.
        EXPECT_FALSE(gm().IsInvoking("CheckingForObjective"));
    }
}

TEST_F(Session, AStackedObjectiveWaitEndsAllAtOnceAndAReadyVideoShowsTheVideoPanel) {
    Start(5);
    // The video must be ready before the check runs, since that decides which of the two panels is
    // shown.
    LoadRewarded();
    gm().OnComplete();
    // Put back to 0 so the second completion also leads to 1, below the number that would bring
    // the prompt instead of a wait.
    gm().currentScene = 0;
    gm().OnComplete();  // a second wait beside the first
    game->RunFor(4.1);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"LevelCompleteVideo"});
    EXPECT_FLOAT_EQ(game->timeScale(), LocalGameManager::kFrozen);
    // Both waits are gone although one check was enough to show the panel, so the second cannot
    // open it again.
    EXPECT_FALSE(gm().IsInvoking("CheckingForObjective"));
    gm().OnLevelComple();
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"LevelComplete"});
    EXPECT_EQ(game->timeScale(), 1.0f);
}

TEST_F(Session, FailWithEachReasonAndWithAValueOutsideTheEnumeration) {
    // The values 7 and -1 name no reason: they still play the sound and show an ad, but bring no
    // offer and leave the time scale at 1.
    struct Case {
        int reason;
        bool offer;
    };
    for (const Case c :
         {Case{0, true}, Case{1, true}, Case{2, true}, Case{7, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.reason);
        Start(3);
        // Fail shows an interstitial, so one is loaded first and given 0.6 seconds to arrive.
        ih::AdsWrapper::Of(game->w())->LoadInterstitial("video");
        game->RunFor(0.6);
        const size_t mark = game->Mark();
        gm().Fail(static_cast<LevelFailReason>(c.reason));
        EXPECT_EQ(int(gm().levelFail), c.reason);
        EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
                  std::vector<std::string>{"oneshot:onComplete"});
        EXPECT_EQ(ActivePanels(), std::vector<std::string>{c.offer ? "RewardedVideo" : "HUD"});
        EXPECT_FLOAT_EQ(game->timeScale(), c.offer ? LocalGameManager::kFrozen : 1.0f);
        auto shows = AdShows(mark);
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0]["unit"], "video");
        EXPECT_TRUE(game->Logged("Fail", mark));
    }
}

TEST_F(Session, ASecondFailWhileTheOfferIsShownRepeatsEveryStep) {
    Start(3);
    gm().Fail(LevelFailReason::timeUp);
    // Marked after the first Fail, so every count below belongs to the second one.
    const size_t mark = game->Mark();
    gm().Fail(LevelFailReason::healthDown);
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
              std::vector<std::string>{"oneshot:onComplete"});
    EXPECT_EQ(AdShows(mark).size(), 1u);
    EXPECT_EQ(game->CountLogged("Fail", mark), 1);
    int revive = 0;
    // Just lines that turn the panel on are counted. The panel was already open, so a new one
    // means that it was closed first.
    for (auto& l : game->Lines("panel.active", mark))
        revive += l["path"] == "Canvas/RewardedVideo" && l["active"] == true;
    EXPECT_EQ(revive, 1);  // hidden and shown again
    EXPECT_EQ(gm().levelFail, LevelFailReason::healthDown);
}

TEST_F(Session, WatchingAfterTimeUpDoesNothingAfterHealthDownItRevivesTheEagle) {
    Start(3);
    auto* jet =
        ironhawk::PlayerManager::instance->currentPlayer->GetComponent<ironhawk::JetController>();
    ASSERT_TRUE(jet);
    // A value that neither a revive, which gives 100, nor a reset to 0 would leave behind.
    jet->currentHealh = -3;
    gm().Fail(LevelFailReason::timeUp);
    size_t mark = game->Mark();
    gm().OnWacthVideo();
    // The mark is the trace's length, so an equal one means the call did nothing that is traced:
    // no ad, sound or panel.
    EXPECT_EQ(game->Mark(), mark);  // not a single trace line
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"RewardedVideo"});
    EXPECT_EQ(jet->currentHealh, -3);

    // Loaded just now, so the earlier call ran without a video; this part fails for healthDown,
    // the reason that allows the revive.
    LoadRewarded();
    gm().Fail(LevelFailReason::healthDown);
    mark = game->Mark();
    gm().OnWacthVideo();
    auto shows = AdShows(mark);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["unit"], "rewarded");
    EXPECT_EQ(jet->currentHealh, -3) << "the revive is the video's reward";
    game->RunFor(1.1);  // the video shows for 1 s and is watched to its end
    EXPECT_EQ(jet->currentHealh, 100);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"HUD"});
    EXPECT_EQ(game->timeScale(), 1.0f);
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark).back(), "oneshot:buttonSound");
}

TEST_F(Session, ARewardedVideoClosedEarlyGivesNoRevive) {
    ojson settings = shelltest::DefaultSettings();
    // Makes the simulated network close the video before its reward is due.
    settings["ads"]["network"]["rewarded"]["watchToReward"] = false;
    Start(3, {}, true, "", settings);
    auto* jet =
        ironhawk::PlayerManager::instance->currentPlayer->GetComponent<ironhawk::JetController>();
    ASSERT_TRUE(jet);
    jet->currentHealh = -3;
    LoadRewarded();
    gm().Fail(LevelFailReason::healthDown);
    const size_t mark = game->Mark();
    gm().OnWacthVideo();
    ASSERT_EQ(AdShows(mark).size(), 1u);
    // Longer than the one second a video lasts, so a late reward would have arrived by now.
    game->RunFor(2);
    EXPECT_EQ(jet->currentHealh, -3);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"RewardedVideo"}) << "the offer stays";
}

// The robot form is the shooter kit's character together with its animator; a character
// without one is not the robot form and keeps its health.
TEST_F(Session, ReviveRestoresTheRobotOnlyWhenItCarriesItsAnimator) {
    for (bool withAnimator : {true, false}) {
        SCOPED_TRACE(withAnimator ? "with animator" : "without animator");
        Start(3);
        ih::Entity* robot = ironhawk::PlayerManager::instance->robot.get();
        ASSERT_TRUE(robot);
        // The session starts as the eagle, so the robot is switched on and made the current player
        // by hand before it can be revived.
        robot->SetActive(true);
        auto* body = robot->AddComponent<ih::ShooterCharacter>();
        if (withAnimator) robot->AddComponent<ih::Animator>();
        ironhawk::PlayerManager::instance->currentPlayer = robot;
        body->currentHealth = 0;
        gm().Fail(LevelFailReason::healthDown);
        // Called directly, without a video, so just the restoring itself is tested.
        gm().revivePlayer();
        // Without an animator the health stays 0, yet the panel and the time scale below go back
        // to play in both cases.
        EXPECT_EQ(body->currentHealth, withAnimator ? body->maxHealth : 0.0f);
        EXPECT_EQ(ActivePanels(), std::vector<std::string>{"HUD"});
        EXPECT_EQ(game->timeScale(), 1.0f);
    }
}

TEST_F(Session, HealthUpRevivesAndStartsAgainCloseHealthUpOnlyStartsAgain) {
    Start(3);
    auto* jet =
        ironhawk::PlayerManager::instance->currentPlayer->GetComponent<ironhawk::JetController>();
    jet->currentHealh = 0;
    gm().Fail(LevelFailReason::healthDown);
    gm().OnHealthUp();  // no video ready: revived anyway
    EXPECT_EQ(jet->currentHealh, 100);
    // The count is already 1 though four seconds have not passed: OnHealthUp starts the scenario
    // at once.
    EXPECT_EQ(gm().totalSesssions, 1);
    EXPECT_TRUE(ScenarioActive(0));
    EXPECT_EQ(game->timeScale(), 1.0f);

    jet->currentHealh = 0;
    gm().Fail(LevelFailReason::carReach);
    const size_t mark = game->Mark();
    gm().OnCloseHealthUp();
    // Closing the offer starts the scenario again without the revive, so the health stays at 0.
    EXPECT_EQ(jet->currentHealh, 0);
    EXPECT_EQ(gm().totalSesssions, 2);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"HUD"});
    EXPECT_EQ(game->timeScale(), 1.0f);
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
              (std::vector<std::string>{"oneshot:missionStart", "oneshot:buttonSound"}));
}

TEST_F(Session, TheBikeFailureGoesStraightToTheFailPanelWithoutAnOfferOrAnAd) {
    Start(3);
    const size_t mark = game->Mark();
    gm().OnLevelFail();
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"LevelFail"});
    // A different constant from the other panels' kFrozen, so the two must not be swapped.
    EXPECT_FLOAT_EQ(game->timeScale(), LocalGameManager::kFrozenFail);
    EXPECT_TRUE(AdShows(mark).empty());
    // The second way to the same panel: Fail opens the offer and OnClose turns it down. The time
    // scale is then still the one Fail set, not kFrozenFail.
    gm().Fail(LevelFailReason::timeUp);
    gm().OnClose();
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"LevelFail"});
    EXPECT_FLOAT_EQ(game->timeScale(), LocalGameManager::kFrozen);  // OnClose leaves it
}

TEST_F(Session, PauseAndResumeThroughTheButtons) {
    Start(3);
    game->RunFor(0.5);
    auto* city = SoundManager::Instance->bgAmbientCity.get();
    auto* jet =
        ironhawk::PlayerManager::instance->currentPlayer->GetComponent<ironhawk::JetController>();
    // The slider must start away from zero, or the check that pausing sets it to 0 would prove
    // nothing.
    ASSERT_FLOAT_EQ(jet->sld->value(), 0.7f);
    ASSERT_TRUE(city->isPlaying());

    size_t mark = game->Mark();
    ASSERT_TRUE(game->Get<ih::Button>("Canvas/HUD/Pause")->Click());
    EXPECT_EQ(ih::AudioListenerVolume::Get(game->w()), 0.0f);
    EXPECT_FLOAT_EQ(game->timeScale(), LocalGameManager::kFrozen);
    EXPECT_TRUE(city->isPaused());
    EXPECT_EQ(game->Sounds("SoundManager/CityAmbience", mark),
              std::vector<std::string>{"pause:citybg"});
    // The dash stands where the trace has no clip name: the mission music is paused even though
    // nothing is playing on it.
    EXPECT_EQ(game->Sounds("SoundManager/MissionMusic", mark), std::vector<std::string>{"pause:-"});
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"PausePanel"});
    EXPECT_EQ(ironhawk::UIManager::instance->uiState, UIState::pause);
    EXPECT_EQ(jet->sld->value(), 0.0f);
    EXPECT_EQ(game->Lines("analytics", mark).back()["event"], "HUD Pause");

    auto* listener = game->Get<ih::AudioListener>("Main Camera");
    // Switched off by hand, so that the resume below has to switch it on.
    listener->SetEnabled(false);
    // Round 0 pauses a game that the button has already paused, round 1 one that was resumed; both
    // must come back to the same state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gm().OnPause();
        game->RunFor(1);
        mark = game->Mark();
        ASSERT_TRUE(game->Get<ih::Button>("Canvas/PausePanel/Resume")->Click());
        EXPECT_TRUE(city->isPlaying());
        EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
                  (std::vector<std::string>{"play:-", "oneshot:buttonSound"}));
        EXPECT_EQ(ih::AudioListenerVolume::Get(game->w()), 1.0f);
        EXPECT_TRUE(listener->enabled());
        EXPECT_EQ(game->timeScale(), 1.0f);
        EXPECT_EQ(ActivePanels(), std::vector<std::string>{"HUD"});
        EXPECT_EQ(ironhawk::UIManager::instance->uiState, UIState::gamePlay);
        EXPECT_EQ(AdShows(mark).size(), 1u);  // every resume asks for an interstitial
    }
    // The manager reaches the listener through its camera, so OnResume must manage without one and
    // still restore the time scale.
    gm().cam = nullptr;  // no camera: the listener step is skipped
    gm().OnResume();
    EXPECT_EQ(game->timeScale(), 1.0f);
}

TEST_F(Session, WithoutAnAnalyticsManagerTheSessionStillStarts) {
    // The false leaves the analytics manager out of the scene; the start has to log a warning and
    // go on.
    Start(2, {}, false);
    EXPECT_TRUE(game->Lines("analytics").empty());
    bool warned = false;
    for (auto& l : game->Lines("log")) warned |= l["level"] == "warning";
    EXPECT_TRUE(warned);
    game->RunUntilGameTime(4.1);
    EXPECT_TRUE(ScenarioActive(0));
}

TEST_F(Session, PanelButtonsLoadTheMenuReloadTheLevelAndRestart) {
    Start(3);
    // A Ref turns false when its entity is destroyed, so it can show below whether the sound
    // manager outlived the scene change.
    ih::Ref<ih::Entity> sound(SoundManager::Instance->entity());
    size_t mark = game->Mark();
    gm().OnBack();
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
              std::vector<std::string>{"oneshot:buttonSound"});
    // The change of scene is carried out by the frame, not inside OnBack.
    game->Frame();
    EXPECT_EQ(game->w().activeSceneName, "MainMenu");
    EXPECT_TRUE(sound);  // the player survives the change
    // The menu scene has no manager, so the static instance must be empty and not point to the
    // destroyed one.
    EXPECT_FALSE(LocalGameManager::instance);

    game->Load("GamePlayWithBike");
    game->Frame();
    gm().Fail(LevelFailReason::timeUp);
    // Watches the present manager, so that the reload can be told from a mere reset of its values:
    // after the frame this Ref is empty while the instance is set.
    ih::Ref<LocalGameManager> first(&gm());
    gm().Reset();
    EXPECT_EQ(game->timeScale(), 1.0f);
    game->Frame();
    EXPECT_FALSE(first);
    ASSERT_TRUE(LocalGameManager::instance);
    EXPECT_EQ(game->w().activeSceneName, "GamePlayWithBike");
    // The gameplay scene comes first in the list Start gives to the game, hence index 0.
    EXPECT_EQ(game->w().activeSceneIndex, 0);

    gm().TurnOnArrows(true);
    EXPECT_TRUE(gm().arrows->activeSelf());
    gm().TurnOnArrows(false);
    EXPECT_FALSE(gm().arrows->activeSelf());
    mark = game->Mark();
    gm().ShowGameplayAd();
    EXPECT_EQ(AdShows(mark).size(), 1u);
}

TEST_F(Session, StartByChoiceStartsAnEnemyMissionWhoseEndCompletesTheLevel) {
    // A chase mission needs no template: its stage drives the scene's own car.
    const std::string director = R"(
        {"name": "Container", "components": [{"type": "EnemyContainer", "aiCars": ["car"]}]},
        {"id": "car", "name": "Car", "active": false},
        {"name": "Director", "components": [{"type": "MegaMissionManager", "missions": ["m.chase"]}],
         "children": [{"name": "Chase", "components": [{"type": "MissionManager", "id": "m.chase", "missionName": "Chase",
                                                        "semiMission": ["stage"]}],
                       "children": [{"name": "Stage", "components": [{"type": "SemiMission", "id": "stage",
                                                                      "totalEnemiesToSpawn": 1, "position": ["spot"]}],
                                     "children": [{"id": "spot", "name": "Spot"}]}]}]})";
    // The extra entities join the ordinary gameplay scene, where they refer to each other by the
    // ids "car", "m.chase", "stage" and "spot".
    Start(3, {}, true, director);
    const size_t mark = game->Mark();
    gm().StartByChoice();
    // "Enemy" names no mission: the first one is started.
    EXPECT_TRUE(game->Logged("Stage: Chase target 'Car' at position 0", mark));
    // Ends the mission by hand instead of playing the chase; its end runs the same completion as
    // OnComplete and stores scenario 1.
    ironhawk::MegaMissionManager::megaMission->EndMission();
    EXPECT_EQ(Stored("CurrentScene"), 1);
    EXPECT_TRUE(game->Logged("Mission Completed", mark));
    ironhawk::MegaMissionManager::megaMission->EndMission();  // the callback is kept
    // A second end completes the level once more, from 1 to 2, since the callback was not cleared
    // after its first use.
    EXPECT_EQ(Stored("CurrentScene"), 2);
}

TEST_F(Session, TutorialHandOff) {
    const std::string tutor = R"(
        {"name": "Tutorials", "components": [{"type": "TutorialManager", "isPlayingSequence": true, "skipTutorail": "skip",
            "seq": ["step"]}],
         "children": [{"id": "skip", "name": "Skip", "active": false, "components": [{"type": "Button"}]},
                      {"name": "Step", "components": [{"type": "MiniTutorial", "id": "step", "tutorialName": "Move"}]}]})";
    Start(3, {}, true, tutor);
    size_t mark = game->Mark();
    gm().StartTutorial();
    // The transform button is hidden for the tutorial even when no sequence plays, and
    // TutorialComplete brings it back.
    EXPECT_FALSE(gm().transformButton->activeSelf());
    EXPECT_TRUE(game->Sounds("SoundManager/Effects", mark).empty());  // "Tu" is 1: no sequence
    EXPECT_FALSE(ironhawk::TutorialManager::instance->skipTutorail->entity()->activeSelf());
    gm().TutorialComplete();
    EXPECT_TRUE(gm().transformButton->activeSelf());

    // With "Tu" at 0 the same call now plays the sequence: a sound is heard and the skip button
    // appears. The mark can stay where it was, as the first call made no sound.
    game->prefs->SetInt("Tu", 0);
    gm().StartTutorial();
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
              std::vector<std::string>{"oneshot:buttonSound"});
    EXPECT_TRUE(ironhawk::TutorialManager::instance->skipTutorail->entity()->activeSelf());

    // Lets the scene's own delayed start happen first, so that it cannot be counted as the one the
    // hand-off brings.
    game->RunUntilGameTime(4.1);  // the scene's own start
    const int before = gm().totalSesssions;
    const double t0 = game->w().time().time;
    gm().AfterTutorialTransformation();
    // 1.9 and 2.05 lie on either side of the two-second delay before the scenario starts.
    game->RunUntilGameTime(t0 + 1.9);
    EXPECT_EQ(gm().totalSesssions, before);
    game->RunUntilGameTime(t0 + 2.05);
    EXPECT_EQ(gm().totalSesssions, before + 1);
}

TEST_F(Session, GetClosestEnemyDropsDestroyedEntriesAndPrefersTheEarlierOfEqualOnes) {
    Start(1);
    ih::World& w = game->w();
    auto at = [&](const char* name, ih::Vec3 p) {
        ih::Entity* e = w.CreateEntity(name);
        e->SetPosition(p);
        return e;
    };
    ih::Entity* from = at("From", {0, 0, 0});
    ih::Entity* gone = at("Gone", {0, 0, 1});
    ih::Entity* a = at("A", {3, 0, 0});
    ih::Entity* b = at("B", {0, 0, -3});
    ih::Entity* far = at("Far", {10, 0, 0});
    // The entity at distance 1 would win if its destroyed entry were kept. A and B are both 3
    // away, and A comes first in the list, so A must be chosen; Far leads the list to show that
    // position alone does not decide.
    std::vector<ih::Ref<ih::Entity>> list{far, gone, nullptr, a, b};
    // A frame runs after Destroy, so that the entity is really gone and the list holds a dead
    // reference.
    w.Destroy(gone);
    game->Frame();
    const size_t mark = game->Mark();
    EXPECT_EQ(gm().GetClosestEnemy(list, from), a);
    // The search cleans the caller's own list: the dead and the null entry are removed and the
    // others keep their order.
    EXPECT_EQ(list, (std::vector<ih::Ref<ih::Entity>>{far, a, b}));
    EXPECT_TRUE(game->Logged("best targetA", mark));

    w.Destroy(far);
    w.Destroy(a);
    w.Destroy(b);
    game->Frame();
    // With every entry destroyed the result is null, which a caller has to expect, and the list is
    // left empty.
    EXPECT_EQ(gm().GetClosestEnemy(list, from), nullptr);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace shelltest
