// The start-up controllers: the consent question asked once and handed to the ad wrapper, the
// splash ad's waits and the loading screen's texts, each handing over to the next scene.
#include "engine/sdk/ads_wrapper.h"
#include "engine/ui/graphics.h"
#include "shell/shell_fixtures.h"
#include "shell/user_consent_manager.h"

namespace {

using ironhawk::UserConsentManager;
using shelltest::Game;
using shelltest::Scenes;

// The background starts shown and both the terms and the privacy button hidden, so a test can tell
// which of them the controller switched.
const char* kConsent = R"({"entities": [
    {"id": "bg", "name": "Background"},
    {"id": "terms", "name": "Terms", "active": false},
    {"id": "privacy", "name": "Privacy", "active": false},
    {"name": "Consent", "components": [{"type": "UserConsentManager", "TermsPanel": "terms",
                                         "PrivacyButton": "privacy", "Background": "bg"}]}]})";
// Has no components: for this scene only the fact and the time of its load matter.
const char* kNext = R"({"entities": [{"name": "Next"}]})";

// Real-clock time of the first load of the scene, or -1 when it has not been loaded; no real load
// can give a negative time.
double LoadedAt(Game& g, const std::string& scene) {
    for (auto& l : g.Lines("scene.load"))
        if (l["name"] == scene) return l["rt"].get<double>();
    return -1;
}

TEST(StartUp, AFreshInstallWaitsForTheAnswerThenStoresItAndMovesOnTwoSecondsLater) {
    Game game(Scenes{{"Consent", kConsent}, {"Next", kNext}});
    game.Load("Consent");
    // Ten seconds is well past the 3 s after which a stored answer moves on, so a missing load
    // means the controller is really waiting.
    game.RunFor(10);
    // Kept from while the panel shows, because Find would give null once the answer hides it.
    ih::Entity* terms = game.Find("Terms");
    ASSERT_TRUE(terms) << "the question is shown";
    EXPECT_EQ(LoadedAt(game, "Next"), -1) << "no answer, no next scene";
    EXPECT_FALSE(ih::AdsWrapper::Of(game.w())->initialized());

    const double answeredAt = game.w().time().realtime;
    game.Get<UserConsentManager>("Consent")->OnClickYes();
    // The default of -1 tells a value that was never stored from a stored 0.
    EXPECT_EQ(game.prefs->GetInt("userConsent", -1), 1);
    EXPECT_EQ(game.prefs->GetInt("TermsShown", -1), 1);
    EXPECT_FALSE(terms->activeSelf());
    ih::AdsWrapper* ads = ih::AdsWrapper::Of(game.w());
    EXPECT_TRUE(ads->initialized());
    EXPECT_TRUE(ads->consent());
    // The wrapper's first work is loading every ad of the game.
    EXPECT_EQ(ads->InterstitialState("video"), ih::AdUnitState::Loading);
    EXPECT_EQ(ads->RewardedState("rewarded"), ih::AdUnitState::Loading);
    game.RunFor(2.5);
    // The tolerance is a little over one frame (about 0.017 s), since the load can only fall on a
    // frame.
    EXPECT_NEAR(LoadedAt(game, "Next") - answeredAt, 2.0, 0.02);
}

// A returning player: no question, the stored answer handed to the wrapper, on after 3 s.
TEST(StartUp, ALaterLaunchUsesTheStoredAnswerAndLeavesAfterThreeSeconds) {
    // Both answers are tried, because a stored "no" must also skip the question. Each pass has its
    // own game and so an empty store.
    for (int stored : {0, 1}) {
        Game game(Scenes{{"Consent", kConsent}, {"Next", kNext}});
        // Stored before the scene loads, so the controller finds a returning player when it
        // starts.
        game.prefs->SetInt("TermsShown", 1);
        game.prefs->SetInt("userConsent", stored);
        game.Load("Consent");
        game.Frame();
        EXPECT_FALSE(game.Find("Terms"));  // not shown
        EXPECT_TRUE(
            game.Logged(std::string("UserConsentManager: consent ") + (stored ? "true" : "false")));
        ih::AdsWrapper* ads = ih::AdsWrapper::Of(game.w());
        EXPECT_TRUE(ads->initialized());
        EXPECT_EQ(ads->consent(), stored == 1);
        game.RunFor(3.5);
        // The world's clock starts with the game and the scene loads before the first frame, so
        // the load time can be compared with 3 s directly.
        EXPECT_NEAR(LoadedAt(game, "Next"), 3.0, 0.05) << "stored " << stored;
    }
}

TEST(StartUp, OutsideTheFirstSceneOnlyThePrivacyButtonShowsAndAnAnswerStaysInTheScene) {
    // Consent is second in build order here. A scene follows it, so staying put is not just a lack
    // of somewhere to go.
    Game game(Scenes{{"First", kNext}, {"Consent", kConsent}, {"Third", kNext}});
    game.Load("Consent");
    game.Frame();
    EXPECT_FALSE(game.Find("Background"));  // hidden
    EXPECT_TRUE(game.Find("Privacy"));
    EXPECT_FALSE(game.Find("Terms"));
    game.Get<UserConsentManager>("Consent")->ShowTerms();
    game.Get<UserConsentManager>("Consent")->OnClickNo();
    EXPECT_EQ(game.prefs->GetInt("userConsent", -1), 0);
    EXPECT_FALSE(ih::AdsWrapper::Of(game.w())->consent());
    game.RunFor(4);
    // Four seconds exceed both the 2 s and the 3 s wait; the one load recorded is that of Consent
    // itself.
    EXPECT_EQ(game.Lines("scene.load").size(), 1u);
}

TEST(StartUp, TheSplashShowsItsAdAfterFiveSecondsAndLeavesTenSecondsLater) {
    Game game(Scenes{{"Splash", R"({"entities": [
        {"name": "UI", "components": [{"type": "Image", "id": "ui"}]},
        {"name": "Sdk", "components": [{"type": "SplashAd", "id": "sdk"}]},
        {"name": "Splash", "components": [{"type": "PlimoSplash", "SplashUI": "ui", "splashAd": "sdk"}]}]})"},
                     {"Next", kNext}});
    game.Load("Splash");
    game.RunUntilGameTime(4.9);
    EXPECT_TRUE(game.Lines("ads").empty());
    game.RunUntilGameTime(5.1);
    auto ads = game.Lines("ads");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["op"], "splash");
    EXPECT_TRUE(ads[0]["shown"].get<bool>());
    // The ten seconds are counted from the ad's own trace line, so a frame of delay in showing it
    // does not shift the later checks.
    const double shownAt = ads[0]["t"].get<double>();
    game.RunUntilGameTime(shownAt + 9.9);
    EXPECT_EQ(LoadedAt(game, "Next"), -1);
    game.RunUntilGameTime(shownAt + 10.1);
    ASSERT_NE(LoadedAt(game, "Next"), -1);
    // LoadedAt gives real time; this comparison needs the game time in "t", the clock `shownAt`
    // was taken from.
    for (auto& l : game.Lines("scene.load"))
        if (l["name"] == "Next") EXPECT_NEAR(l["t"].get<double>() - shownAt, 10.0, 0.02);
}

TEST(StartUp, TheLoadingScreenShowsItsFourTextsForTwoTwoFourAndOneSecondsAndLoadsItsScene) {
    Game game(Scenes{{"Loading", R"({"entities": [
        {"name": "Status", "components": [{"type": "Text", "id": "status"}]},
        {"name": "Loading", "components": [{"type": "SplashScreen", "timepassStrings": "status", "nextSceneName": "Menu"}]}]})"},
                     {"Menu", kNext}});
    // At this scale 120 real seconds are 0.0012 game seconds. If the screen did not restore the
    // speed, RunUntilGameTime would give up long before the first sample at 0.1.
    game.w().SetTimeScale(0.00001f);  // a frozen level before: the screen runs at full speed
    game.Load("Loading");
    ih::Entity* status = game.Find("Status");
    ASSERT_TRUE(status);
    game.w().KeepAlive(status);  // still read once the next scene has taken over
    auto text = [&] { return status->GetComponent<ih::Text>()->text; };
    const struct {
        double at;
        const char* text;
    } cases[] = {{0.1, "POPULATING CITY"},       {1.9, "POPULATING CITY"},
                 {2.1, "ANALYZING ENEMY AREAS"}, {3.9, "ANALYZING ENEMY AREAS"},
                 {4.1, "SETTING UP ROBOT"},      {7.9, "SETTING UP ROBOT"},
                 {8.1, "MISSION START"}};
    // Texts lasting 2, 2 and 4 s change at 2, 4 and 8 s, and the samples sit 0.1 s either side of
    // each change. The last text lasts 1 s more, so the next scene is due at about 9.
    for (const auto& c : cases) {
        game.RunUntilGameTime(c.at);
        EXPECT_EQ(text(), c.text) << "at " << c.at;
        if (c.at < 8) EXPECT_EQ(LoadedAt(game, "Menu"), -1) << "at " << c.at;
    }
    // Runs from 8.1 to about 10.1, past the end of the last text.
    game.RunFor(2);
    auto loads = game.Lines("scene.load");
    ASSERT_EQ(loads.back()["name"], "Menu");
    EXPECT_GE(loads.back()["t"].get<double>(), 8.0);
}

}  // namespace
