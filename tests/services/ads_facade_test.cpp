// The placement facade and the helper's requests of the ad SDK wrapper.
#include "engine/sdk/ads_wrapper.h"
#include "services/custom_ads_manager.h"
#include "services/drovan_ads_helper_class.h"
#include "shell/shell_fixtures.h"

namespace {

using ironhawk::CustomAdsManager;
using ironhawk::DrovanAdsHelperClass;
using shelltest::Game;
using shelltest::Scenes;

// These tests call the static functions of CustomAdsManager and DrovanAdsHelperClass and check the
// requests that reach the ad wrapper. The scene holds only the facade, so each logged request
// comes from the call under test or from the wrapper's own closing and reloading. Ads load and
// close over time: a test requests one, runs the game until it is ready, marks the log and then
// shows it. The facade's instance and flag are static, so their life across scenes and runs is
// tested as well.
const char* kFacade =
    R"({"entities": [{"name": "Ads", "components": [{"type": "CustomAdsManager"}]}]})";

// Gives "operation unit" for each ad line since the mark; a line without a unit leaves nothing
// after the space.
std::vector<std::string> Ops(Game& g, size_t from) {
    std::vector<std::string> out;
    for (auto& l : g.Lines("ads", from))
        out.push_back(l["op"].get<std::string>() + " " + l.value("unit", std::string()));
    return out;
}

TEST(AdsFacade, ASecondFacadeRemovesOnlyItselfAndTheFlagKeepsItsValue) {
    Game game(Scenes{{"Boot", kFacade}, {"Level", kFacade}});
    game.Load("Boot");
    CustomAdsManager* first = CustomAdsManager::instance.get();
    ASSERT_TRUE(first);
    EXPECT_TRUE(game.w().IsPersistent(first->entity()));
    // Set away from its starting value, so a second facade that reset the flag would be noticed.
    CustomAdsManager::showMainMenuAd = true;
    // The second scene brings its own facade while the first one persists. The frames that follow
    // give the scene time to load and the copy time to remove itself.
    ASSERT_TRUE(game.scenes().LoadScene("Level"));
    game.Frame();
    game.Frame();
    EXPECT_EQ(CustomAdsManager::instance.get(), first);
    EXPECT_TRUE(CustomAdsManager::showMainMenuAd);
    EXPECT_EQ(game.w().FindObjectsOfType<CustomAdsManager>().size(), 1u);
    ASSERT_TRUE(game.Find("Ads"));  // the copy's object stays; only the component went
}

TEST(AdsFacade, TheFlagStartsFalseInEveryRun) {
    // The flag is static and outlives a Game, so true here plays the part of a value left by an
    // earlier run. Constructing the next Game has to clear it, before any scene is loaded.
    CustomAdsManager::showMainMenuAd = true;
    Game game(Scenes{{"Boot", kFacade}});
    EXPECT_FALSE(CustomAdsManager::showMainMenuAd);
}

TEST(AdsFacade, EndOfGameplayShowsALoadedInterstitialAndReloadsIt) {
    Game game(Scenes{{"Boot", kFacade}});
    game.Load("Boot");
    size_t mark = game.Mark();
    CustomAdsManager::ShowGPEndAd();  // nothing loaded: nothing shown
    // The request is logged even when no ad is ready; "shown" tells the two cases apart.
    EXPECT_EQ(Ops(game, mark), std::vector<std::string>{"show video"});
    EXPECT_FALSE(game.Lines("ads", mark)[0]["shown"].get<bool>());
    EXPECT_TRUE(game.Logged("CustomAdsManager: ad placement 6 (gameplay end)", mark));

    ih::AdsWrapper::Of(game.w())->LoadInterstitial("video");
    game.RunFor(0.6);
    mark = game.Mark();
    CustomAdsManager::ShowGPEndAd();
    EXPECT_TRUE(game.Lines("ads", mark)[0]["shown"].get<bool>());
    // The world is suspended while the ad covers the game. The wait below still gets past it,
    // since the ad closes within that time.
    EXPECT_TRUE(game.w().suspended());
    game.RunFor(1.1);
    EXPECT_EQ(Ops(game, mark),
              (std::vector<std::string>{"show video", "close video", "load video"}));
}

TEST(AdsFacade, RewardedVideoAvailabilityAndShowWithoutACompletionAction) {
    Game game(Scenes{{"Boot", kFacade}});
    game.Load("Boot");
    EXPECT_FALSE(CustomAdsManager::isRewardedVideoLoaded());
    ih::AdsWrapper::Of(game.w())->LoadRewarded("rewarded");
    game.RunFor(0.6);
    EXPECT_TRUE(CustomAdsManager::isRewardedVideoLoaded());
    int rewarded = 0;
    // The first showing has an action that counts; the second passes none. The count must stay at
    // 1, so an action kept from the first showing would be caught, although the wrapper logs a
    // reward both times.
    DrovanAdsHelperClass::ShowRewardedVideo([&] { ++rewarded; });
    game.RunFor(1.1);
    EXPECT_EQ(rewarded, 1);
    game.RunFor(0.6);  // reloaded after closing
    const size_t mark = game.Mark();
    CustomAdsManager::ShowRewardedVideo();
    game.RunFor(1.1);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(Ops(game, mark), (std::vector<std::string>{"show rewarded", "close rewarded",
                                                         "reward rewarded", "load rewarded"}));
}

TEST(AdsFacade, BannerRequestsFollowTheHelpersSteps) {
    Game game(Scenes{{"Boot", kFacade}});
    game.Load("Boot");
    size_t mark = game.Mark();
    DrovanAdsHelperClass::HideAllBannerAds();
    EXPECT_EQ(Ops(game, mark),
              (std::vector<std::string>{"rect.hide rectangle", "banner.hide banner"}));
    mark = game.Mark();
    DrovanAdsHelperClass::ShowSmartBanner();
    const std::string hideBoth[] = {"rect.hide rectangle", "banner.hide banner"};
    std::vector<std::string> want;
    // Three hide pairs come before the load and one more before the show, which makes ten
    // requests: 6 + 1 + 2 + 1.
    for (int i = 0; i < 3; ++i) want.insert(want.end(), std::begin(hideBoth), std::end(hideBoth));
    want.push_back("banner.load banner");
    want.insert(want.end(), std::begin(hideBoth), std::end(hideBoth));
    want.push_back("banner.show banner");
    EXPECT_EQ(Ops(game, mark), want);
    // The six hide requests take indices 0 to 5, so the load is at 6. A change in the number of
    // hide steps moves this index too.
    auto load = game.Lines("ads", mark)[6];
    EXPECT_EQ(load["size"], "Smart");
    EXPECT_EQ(load["position"], "Top");
}

}  // namespace
