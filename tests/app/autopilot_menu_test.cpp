// The autopilot at the front end and the panels, in-process on the shipped content: from a
// fresh install to a level by clicks alone, the newest open level of the selection, and the
// revive offer, the fail panel and the complete panel answered by their buttons.
#include <gtest/gtest.h>

#include <functional>

#include "app/autopilot/menu_pilot.h"
#include "app/autopilot/player_hands.h"
#include "app/host.h"
#include "base/game_session.h"
#include "engine/core/world.h"
#include "engine/runtime/prefs.h"
#include "fixtures/log_capture.h"
#include "fixtures/trace_walk.h"

namespace {

using namespace ih;

const std::string kContent = std::string(IH_SOURCE_DIR) + "/content";

struct Session {
    fixtures::TempDir tmp;
    std::unique_ptr<Host> host;
    std::unique_ptr<PlayerHands> hands;
    std::unique_ptr<MenuPilot> pilot;

    // `before` sets stored progress up before the first scene loads.
    explicit Session(const std::string& scene, const std::function<void(Prefs&)>& before = {}) {
        HostOptions o;
        o.content = kContent;
        o.data = tmp.root / "data";
        std::vector<std::string> errors;
        host = Host::Create(o, errors);
        if (!host) {
            ADD_FAILURE() << errors[0];
            return;
        }
        if (before) {
            before(host->prefs());
            host->prefs().Save();
        }
        EXPECT_TRUE(host->scenes().LoadNow(scene, errors)) << (errors.empty() ? "" : errors[0]);
        hands = std::make_unique<PlayerHands>(host->input());
        pilot = std::make_unique<MenuPilot>(host->world(), host->input(), *hands);
    }
    // Frames until `until` holds for what the pilot saw (true), or `seconds` of real time pass.
    bool Run(double seconds, const std::function<bool(const MenuPilot::Seen&)>& until) {
        World& w = host->world();
        const double end = w.time().realtime + seconds;
        while (w.time().realtime < end) {
            hands->BeforeFrame();
            const MenuPilot::Seen seen = pilot->Frame(1 / 60.f);
            if (until(seen)) return true;
            w.RunFrame(1 / 60.f);
        }
        return false;
    }
    void Wait(double seconds) {
        Run(seconds, [](const MenuPilot::Seen&) { return false; });
    }
    std::vector<std::string> Clicks() const {
        std::vector<std::string> out;
        for (const ojson& l : host->trace().lines())
            if (l["ev"] == "ui.click") out.push_back(l["path"]);
        return out;
    }
    size_t Count(const char* ev) const {
        size_t n = 0;
        for (const ojson& l : host->trace().lines()) n += l["ev"] == ev;
        return n;
    }
};

TEST(AutopilotMenu, AFreshInstallReachesTheFirstLevelByClicksAlone) {
    // No content server runs here: the cross-promotion's download fails and its button complains.
    fixtures::ExpectedErrors noServer{"CPK: download of", "Cross Promotion Kit Not Initialized"};
    Session s("Consent");
    ASSERT_TRUE(s.host);
    MenuPilot::Seen began;
    ASSERT_TRUE(s.Run(90, [&](const MenuPilot::Seen& seen) {
        began = seen;
        return seen.playBegan;
    })) << "stuck at " << MenuScreenName(began.screen) << " after " << s.pilot->lastClick();
    EXPECT_TRUE(began.levelChosen);
    EXPECT_EQ(s.pilot->chosenLevel(), 1);
    EXPECT_EQ(s.host->scenes().activeSceneName(), "GamePlayWithBike");
    EXPECT_EQ(s.Clicks(), (std::vector<std::string>{
                              "Canvas/TermsPanel/Yes",
                              "Canvas/MainMenu/Levels",
                              "Canvas/LevelSelect/Strip/Content/Level1",
                              "Canvas/LevelSelect/Next",
                              "Canvas/CharacterSelect/RobotScreen/Continue",
                              "Canvas/CharacterSelect/BikeScreen/Continue",
                              "Canvas/CharacterSelect/EagleScreen/Continue",
                          }));
    EXPECT_EQ(s.Count("script"), 0u);
    EXPECT_EQ(s.host->prefs().GetInt("userConsent", 0), 1) << "the question was answered yes";
}

TEST(AutopilotMenu, TheLevelSelectionGivesTheNewestOpenLevel) {
    // No content server runs here: the cross-promotion's download fails and its button complains.
    fixtures::ExpectedErrors noServer{"CPK: download of", "Cross Promotion Kit Not Initialized"};
    for (int open : {1, 4, 7, 10}) {
        SCOPED_TRACE(open);
        Session s("MainMenu", [&](Prefs& p) {
            if (open == 1) return;  // a fresh install stores nothing
            p.SetInt("HighestLevel", open);
            p.SetInt("LevelsUnlocked", open);
        });
        ASSERT_TRUE(s.host);
        ASSERT_TRUE(s.Run(60, [](const MenuPilot::Seen& seen) { return seen.playBegan; }))
            << "last click " << s.pilot->lastClick();
        EXPECT_EQ(s.pilot->chosenLevel(), open);
        EXPECT_EQ(s.host->prefs().GetInt("CurrentLevelNo", 0), open);
        const std::vector<std::string> clicks = s.Clicks();
        EXPECT_NE(std::find(clicks.begin(), clicks.end(),
                            "Canvas/LevelSelect/Strip/Content/Level" + std::to_string(open)),
                  clicks.end());
    }
}

TEST(AutopilotMenu, TheReviveOfferTheFailPanelAndTheCompletePanelAreAnsweredByTheirButtons) {
    // No content server runs here: the cross-promotion's download fails and its button complains.
    fixtures::ExpectedErrors noServer{"CPK: download of", "Cross Promotion Kit Not Initialized"};
    Session s("GamePlayWithBike");
    ASSERT_TRUE(s.host);
    auto session = [] { return ironhawk::GameSession::Current(); };
    ASSERT_TRUE(s.Run(10, [](const MenuPilot::Seen& seen) { return seen.playBegan; }));
    s.Wait(6);  // the scenario starts
    ASSERT_TRUE(session());

    // Down: the offer's watch button revives at once (no video is loaded in a run that did
    // not pass the consent screen), and play goes on as the same start of the level.
    session()->Fail(ironhawk::LevelFailReason::healthDown);
    bool offered = false, again = false;
    ASSERT_TRUE(s.Run(10, [&](const MenuPilot::Seen& seen) {
        offered = offered || seen.reviveOffered;
        again = again || seen.playBegan;
        return offered && seen.play;
    }));
    EXPECT_FALSE(again);
    EXPECT_EQ(s.Clicks().back(), "Canvas/RewardedVideo/Watch");

    // The clock ran out: no revive for that; the offer is closed, the fail panel restarts.
    session()->Fail(ironhawk::LevelFailReason::timeUp);
    bool failed = false;
    MenuPilot::Seen restarted;
    ASSERT_TRUE(s.Run(20, [&](const MenuPilot::Seen& seen) {
        failed = failed || seen.failed;
        restarted = seen;
        return seen.playBegan;
    }));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(restarted.levelChosen) << "a restart, not a level from the menu";
    std::vector<std::string> clicks = s.Clicks();
    ASSERT_GE(clicks.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(clicks.end() - 3, clicks.end()),
              (std::vector<std::string>{"Canvas/RewardedVideo/Watch", "Canvas/RewardedVideo/Close",
                                        "Canvas/LevelFail/Restart"}));

    // Won: the complete panel (after any prompt) goes home to the menu.
    s.Wait(6);
    session()->OnComplete();
    int completed = 0;
    ASSERT_TRUE(s.Run(30, [&](const MenuPilot::Seen& seen) {
        completed += seen.completed;
        return seen.screen == MenuScreen::MainMenu;
    }));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(s.host->scenes().activeSceneName(), "MainMenu");
}

// From the third scenario on a win asks for a rating first; the prompt's later button hands
// back to the level until the complete panel comes: one win, no new start, then home.
TEST(AutopilotMenu, AWinBehindTheRateUsPromptCountsOnceAndGoesHome) {
    fixtures::ExpectedErrors noServer{"CPK: download of", "Cross Promotion Kit Not Initialized"};
    Session s("GamePlayWithBike", [](Prefs& p) { p.SetInt("CurrentScene", 2); });
    ASSERT_TRUE(s.host);
    ASSERT_TRUE(s.Run(10, [](const MenuPilot::Seen& seen) { return seen.playBegan; }));
    s.Wait(6);
    ASSERT_TRUE(ironhawk::GameSession::Current());
    ironhawk::GameSession::Current()->OnComplete();
    int completed = 0, began = 0, played = 0;
    ASSERT_TRUE(s.Run(40, [&](const MenuPilot::Seen& seen) {
        completed += seen.completed;
        began += seen.playBegan;
        played += completed > 0 && seen.play;
        return seen.screen == MenuScreen::MainMenu;
    }));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(began, 0);
    EXPECT_EQ(played, 0) << "nothing is played after the win";
    const std::vector<std::string> clicks = s.Clicks();
    EXPECT_NE(std::find(clicks.begin(), clicks.end(), "Canvas/RateUs/Later"), clicks.end());
}

}  // namespace
