// Banners following the panels, the level-complete panel's interstitial, and the ads loaded
// once the wrapper is initialised.
#include "engine/sdk/ads_wrapper.h"
#include "services/banner_panels.h"
#include "services/custom_ads_manager.h"
#include "services/drovan_ads_helper_class.h"
#include "services/level_complete_ad_showing.h"
#include "shell/shell_fixtures.h"

namespace {

using shelltest::Game;
using shelltest::Scenes;

// The tests open and close panels and compare the ad requests that follow with an expected
// sequence. Each one loads the same scene, marks the log, acts, and reads the requests made since
// the mark through Ops. Ops turns each request into "operation unit"; one without a unit keeps the
// trailing space, as in "init ". Loading and closing an ad take time, so the tests run the game on
// before they check what is ready or showing.
std::vector<std::string> Ops(Game& g, size_t from) {
    std::vector<std::string> out;
    for (auto& l : g.Lines("ads", from))
        out.push_back(l["op"].get<std::string>() + " " + l.value("unit", std::string()));
    return out;
}

// The three panels start inactive, so a test opens one by activating it. "Waiting" starts active
// and "Buttons" inactive, which lets the level-complete test see the first one being hidden.
const char* kPanels = R"({"entities": [
    {"name": "Ads", "components": [{"type": "DrovanAdsHandler"}, {"type": "CustomAdsManager"}]},
    {"name": "Rect", "active": false, "components": [{"type": "ShowHideMedRect"}]},
    {"name": "Full", "active": false, "components": [{"type": "ShowHideBanner"}]},
    {"id": "title", "name": "Title", "active": false},
    {"id": "waiting", "name": "Waiting"},
    {"id": "buttons", "name": "Buttons", "active": false},
    {"id": "complete", "name": "Complete", "active": false, "components": [
        {"type": "LevelCompleteAdShowing", "objButton": ["title"], "panel": "waiting", "buttons": "buttons"}]}]})";

TEST(AdPanels, InitialisingTheWrapperLoadsEveryAdOfTheGameInOrder) {
    Game game(Scenes{{"Boot", kPanels}});
    game.Load("Boot");
    const size_t mark = game.Mark();
    // The loading is done in the callback. The requests are compared with no frame in between, so
    // the callback has to run within Initialize.
    ih::AdsWrapper::Of(game.w())->Initialize(true,
                                             [] { ironhawk::DrovanAdsHelperClass::LoadAllAds(); });
    EXPECT_EQ(Ops(game, mark),
              (std::vector<std::string>{"init ", "load cp-interstitial", "load video",
                                        "rect.hide rectangle", "banner.hide banner",
                                        "rect.hide rectangle", "banner.hide banner",
                                        "banner.load banner", "load rewarded"}));
    // The requests are only logged at first; the ads count as loaded after this wait.
    game.RunFor(0.6);
    EXPECT_TRUE(ironhawk::DrovanAdsHelperClass::IsVideoAdLoaded());
    EXPECT_TRUE(ironhawk::CustomAdsManager::instance->CheckIfLevelCompleteAdAvaliable());
    EXPECT_TRUE(ironhawk::CustomAdsManager::isRewardedVideoLoaded());
}

TEST(AdPanels, TheRectanglePanelShowsItBottomRightAndClosingItBringsBackTheTopBanner) {
    Game game(Scenes{{"Boot", kPanels}});
    game.Load("Boot");
    ih::Ref<ih::Entity> panel;
    // The panel is still inactive, so the search has to include inactive objects, which the true
    // argument asks for.
    for (auto* c : game.w().FindObjectsOfType<ironhawk::ShowHideMedRect>(true)) panel = c->entity();
    ASSERT_TRUE(panel);
    size_t mark = game.Mark();
    panel->SetActive(true);
    EXPECT_EQ(Ops(game, mark),
              (std::vector<std::string>{"banner.hide banner", "rect.hide rectangle",
                                        "rect.hide rectangle", "banner.hide banner",
                                        "rect.request rectangle", "load rectangle",
                                        "rect.show rectangle"}));
    // Index 4 is "rect.request": the four hide requests before it take indices 0 to 3.
    EXPECT_EQ(game.Lines("ads", mark)[4]["position"], "BottomRight");
    // The rectangle has to load before it can show, so IsRectangleShowing is asked only after the
    // wait.
    game.RunFor(1.1);
    EXPECT_TRUE(ih::AdsWrapper::Of(game.w())->IsRectangleShowing());
    mark = game.Mark();
    panel->SetActive(false);
    EXPECT_FALSE(ih::AdsWrapper::Of(game.w())->IsRectangleShowing());
    const auto ops = Ops(game, mark);
    ASSERT_FALSE(ops.empty());
    // Only the first and last requests are fixed here: the banner is hidden first and shown last,
    // and the steps between may vary.
    EXPECT_EQ(ops.front(), "banner.hide banner");
    EXPECT_EQ(ops.back(), "banner.show banner");
}

TEST(AdPanels, AFullPanelHidesTheBannersWhileOpenAndRequestsTheTopBannerWhenClosed) {
    Game game(Scenes{{"Boot", kPanels}});
    game.Load("Boot");
    ih::Ref<ih::Entity> panel;
    for (auto* c : game.w().FindObjectsOfType<ironhawk::ShowHideBanner>(true)) panel = c->entity();
    ASSERT_TRUE(panel);
    size_t mark = game.Mark();
    panel->SetActive(true);
    EXPECT_EQ(Ops(game, mark),
              (std::vector<std::string>{"banner.hide banner", "rect.hide rectangle"}));
    mark = game.Mark();
    panel->SetActive(false);
    const auto ops = Ops(game, mark);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), "banner.show banner");
    // The last entry alone would not reveal a banner shown twice, so the shows are counted too.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "banner.show banner"), 1);
}

// Behind the panel the game stands frozen; the request comes on real time, every time it opens.
TEST(AdPanels, TheLevelCompletePanelAsksForTheInterstitialAfterNineTenthsOfARealSecond) {
    Game game(Scenes{{"Boot", kPanels}});
    game.Load("Boot");
    ih::AdsWrapper::Of(game.w())->LoadInterstitial("video");
    // The interstitial finishes loading before time is slowed, so the first round starts with an
    // ad ready.
    game.RunFor(0.6);
    // At this scale a 0.9 s wait on game time would last 90,000 real seconds, so the checks below
    // can pass only if the wait runs on real time.
    game.w().SetTimeScale(0.00001f);
    ironhawk::LevelCompleteAdShowing* lc = nullptr;
    for (auto* c : game.w().FindObjectsOfType<ironhawk::LevelCompleteAdShowing>(true)) lc = c;
    ASSERT_TRUE(lc);
    ih::Ref<ih::Entity> panel(lc->entity()), buttons(lc->buttons.get()),
        title(lc->objButton[0].get()), waiting(lc->panel.get());
    // The second round shows that opening the panel again starts the wait again and that the ad
    // was reloaded in between.
    for (int round = 0; round < 2; ++round) {
        const size_t mark = game.Mark();
        const double openedAt = game.w().time().realtime;
        panel->SetActive(true);
        EXPECT_TRUE(title->activeSelf());
        EXPECT_FALSE(waiting->activeSelf());
        EXPECT_FALSE(buttons->activeSelf());
        // The two waits enclose the 0.9 s: at 0.85 the buttons must still be hidden, and at 0.95
        // they must be there.
        game.RunFor(0.85);
        EXPECT_FALSE(buttons->activeSelf()) << "round " << round;
        game.RunFor(0.1);
        EXPECT_TRUE(buttons->activeSelf()) << "round " << round;
        std::vector<shelltest::ojson> shows;
        for (auto& l : game.Lines("ads", mark))
            if (l["op"] == "show") shows.push_back(l);
        // One opening must ask for exactly one interstitial; reading from this round's mark leaves
        // out the previous round's request.
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_NEAR(shows[0]["rt"].get<double>() - openedAt, 0.9, 0.02);
        EXPECT_TRUE(shows[0]["shown"].get<bool>()) << "reloaded after the first closed";
        EXPECT_TRUE(game.Logged("CustomAdsManager: ad placement 6 (gameplay end)", mark));
        // HideAll puts the title away. The buttons and the waiting object are then set by hand to
        // their loaded state, so the next round meets the same start.
        lc->HideAll();
        EXPECT_FALSE(title->activeSelf());
        panel->SetActive(false);
        buttons->SetActive(false);
        waiting->SetActive(true);
        // The 1.7 s have to cover both steps, closing the ad and loading the next, or the second
        // round would find none to show.
        game.RunFor(1.7);  // the interstitial closes and loads again
    }
}

}  // namespace
