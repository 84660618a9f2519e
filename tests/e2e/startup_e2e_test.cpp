// The start-up flow end to end: a fresh install answers the consent question through its
// button and goes on by build order through the splash ad and the loading texts into the main
// menu; a second run on the same data folder skips the question; a third plays from the consent
// screen into a level, where the ads loaded at start-up are shown at their placements.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using json = nlohmann::json;
using fixtures::Matches;
using fixtures::Walk;

// Follows the start-up scenes through the traces of scripted runs. No scene is named on the
// command line, so the command opens its own first one, Consent. Runs given the same temporary
// folder and data name share stored answers, which is how a later run gets past the question,
// while each test makes its own folder and so starts with nothing stored. Waits around the consent
// screen are compared on rt, those from the splash on by t.
const std::string kSource = IH_SOURCE_DIR;

// The data name picks a folder under tmp, so the caller decides whether a run starts fresh or
// continues an earlier one. The exit code is checked with EXPECT because ASSERT cannot be used in
// a function that returns a value; callers therefore check for an empty trace themselves.
std::vector<json> RunIronhawk(const fixtures::TempDir& tmp, const std::string& data,
                              const std::string& script) {
    fixtures::ChildResult r = fixtures::Ironhawk(
        {"run", "--content", kSource + "/content", "--script", kSource + "/tests/e2e/" + script,
         "--data", (tmp.root / data).string(), "--trace", "-", "--log-level", "off"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

// Counts over the whole trace, whatever the order. A match adds 1 and a miss 0, and a pattern
// names only the fields that matter, so one without a value matches a line with any value.
size_t Count(const std::vector<json>& lines, const json& pattern) {
    size_t n = 0;
    for (const json& l : lines) n += Matches(l, pattern);
    return n;
}

TEST(StartUpEndToEnd, ConsentOnceThenSplashAndLoadingIntoTheMenuAndASecondRunSkipsTheQuestion) {
    fixtures::TempDir tmp;
    const std::vector<json> first = RunIronhawk(tmp, "data", "startup_first_script.json");
    ASSERT_FALSE(first.empty());
    Walk a(first);
    EXPECT_EQ(a.Next({{"ev", "scene.load"}})["name"], "Consent");
    a.Next({{"ev", "panel.active"}, {"path", "Canvas/TermsPanel"}, {"active", true}});
    a.Next({{"ev", "ui.click"}, {"path", "Canvas/TermsPanel/Yes"}});
    // The answer is stored and flushed before the ads are initialised with it, and the loads come
    // after the init.
    a.Next({{"ev", "prefs.set"}, {"key", "userConsent"}, {"value", 1}});
    a.Next({{"ev", "prefs.set"}, {"key", "TermsShown"}, {"value", 1}});
    a.Next({{"ev", "prefs.flush"}});
    a.Next({{"ev", "ads"}, {"op", "init"}, {"consent", true}});
    a.Next({{"ev", "ads"}, {"op", "load"}, {"unit", "ironhawk/cp-interstitial"}});
    a.Next({{"ev", "ads"}, {"op", "load"}, {"unit", "ironhawk/video-interstitial"}});
    a.Next({{"ev", "ads"}, {"op", "banner.load"}, {"unit", "ironhawk/smart-banner"}});
    a.Next({{"ev", "ads"}, {"op", "load"}, {"unit", "ironhawk/rewarded-video"}});
    const json& answered =
        a.Next({{"ev", "panel.active"}, {"path", "Canvas/TermsPanel"}, {"active", false}});
    const json& splash = a.Next({{"ev", "scene.load"}, {"name", "Splash"}, {"index", 1}});
    // The wait runs from the closing of the terms panel, not from the scene's load: a panel closed
    // at 1.5 s puts the splash at 3.5 s, give or take 0.02.
    EXPECT_NEAR(splash["rt"].get<double>() - answered["rt"].get<double>(), 2.0, 0.02);
    const json& ad = a.Next({{"ev", "ads"}, {"op", "splash"}, {"shown", true}});
    EXPECT_NEAR(ad["t"].get<double>() - splash["t"].get<double>(), 5.0, 0.02);
    const json& loading = a.Next({{"ev", "scene.load"}, {"name", "Loading"}, {"index", 2}});
    // The wait starts at the ad, so Loading comes about 15 s after Splash: 5 s up to the ad and 10
    // s after it.
    EXPECT_NEAR(loading["t"].get<double>() - ad["t"].get<double>(), 10.0, 0.02);
    const json& menu = a.Next({{"ev", "scene.load"}, {"name", "MainMenu"}, {"index", 3}});
    // Only a lower bound: the loading texts may take longer than 8 s, but not less.
    EXPECT_GE(menu["t"].get<double>() - loading["t"].get<double>(), 8.0);
    a.Next({{"ev", "log"}, {"msg", "MainUIHandler: 1 levels unlocked"}});

    // The same data name as the first run, so the stored answer is found.
    const std::vector<json> second = RunIronhawk(tmp, "data", "startup_second_script.json");
    ASSERT_FALSE(second.empty());
    // A walk can show that a line is there but not that it is missing, so the absent question is
    // checked by a count of zero.
    EXPECT_EQ(
        Count(second, {{"ev", "panel.active"}, {"path", "Canvas/TermsPanel"}, {"active", true}}),
        0u);
    EXPECT_EQ(Count(second, {{"ev", "prefs.set"}, {"key", "TermsShown"}}), 0u);
    Walk b(second);
    const json& consent = b.Next({{"ev", "scene.load"}, {"name", "Consent"}});
    b.Next({{"ev", "log"}, {"msg", "UserConsentManager: consent true"}});
    b.Next({{"ev", "ads"}, {"op", "init"}, {"consent", true}});
    const json& next = b.Next({{"ev", "scene.load"}, {"name", "Splash"}});
    // With no question to answer, the wait is 3 s from the load of Consent itself, against 2 s
    // from the answer in the first run.
    EXPECT_NEAR(next["rt"].get<double>() - consent["rt"].get<double>(), 3.0, 0.05);
    b.Next({{"ev", "scene.load"}, {"name", "Loading"}});
    b.Next({{"ev", "scene.load"}, {"name", "MainMenu"}});
}

TEST(StartUpEndToEnd, AdsLoadedAtStartUpAreShownAtTheirPlacementsInPlay) {
    fixtures::TempDir tmp;
    const std::vector<json> lines = RunIronhawk(tmp, "data", "startup_play_script.json");
    ASSERT_FALSE(lines.empty());
    Walk w(lines);
    // Consent is false in this run, and the ads are still expected to load and show.
    w.Next({{"ev", "ads"}, {"op", "init"}, {"consent", false}});
    w.Next({{"ev", "ads"}, {"op", "loaded"}, {"unit", "ironhawk/video-interstitial"}});
    w.Next({{"ev", "scene.load"}, {"name", "MainMenu"}});
    // The robot-selection placement on the menu's play button.
    w.Next({{"ev", "log"}, {"msg", "CustomAdsManager: ad placement 2 (robot selection)"}});
    w.Next(
        {{"ev", "ads"}, {"op", "show"}, {"unit", "ironhawk/video-interstitial"}, {"shown", true}});
    w.Next({{"ev", "scene.load"}, {"name", "GamePlayWithBike"}});
    // The interstitial opened from the menu is expected to close after the level has loaded, and
    // the banner comes after that.
    w.Next({{"ev", "ads"}, {"op", "close"}, {"unit", "ironhawk/video-interstitial"}});
    w.Next({{"ev", "ads"}, {"op", "banner.show"}, {"unit", "ironhawk/smart-banner"}});
    // The pause panel carries the rectangle; resuming brings the top banner back and asks for
    // the interstitial, reloaded after its first show.
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/Pause"}});
    w.Next({{"ev", "ads"}, {"op", "rect.request"}, {"position", "BottomRight"}});
    // The second load has to appear before the Resume click, since the show that follows is
    // expected with shown true.
    w.Next({{"ev", "ads"}, {"op", "loaded"}, {"unit", "ironhawk/video-interstitial"}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/PausePanel/Resume"}});
    w.Next({{"ev", "ads"}, {"op", "rect.hide"}});
    w.Next({{"ev", "ads"}, {"op", "banner.show"}, {"unit", "ironhawk/smart-banner"}});
    w.Next({{"ev", "log"}, {"msg", "CustomAdsManager: ad placement 6 (gameplay end)"}});
    w.Next(
        {{"ev", "ads"}, {"op", "show"}, {"unit", "ironhawk/video-interstitial"}, {"shown", true}});
    w.Next({{"ev", "ads"}, {"op", "close"}, {"unit", "ironhawk/video-interstitial"}});
    // The pattern leaves out the shown field on purpose, so that a refused request is matched too
    // and then fails the check. This also covers requests the walk passed over.
    for (const json& l : lines)
        if (Matches(l, {{"ev", "ads"}, {"op", "show"}, {"unit", "ironhawk/video-interstitial"}}))
            EXPECT_TRUE(l["shown"].get<bool>())
                << "every interstitial asked for here was loaded: " << l.dump();
}

}  // namespace
