// The main menu's screens and level selection on a small menu scene: the start-up selection,
// the locks and the highlight, the scroll strip, the exit dialog, the unlock video and the
// hand-over to the gameplay scene.
#include "base/level_progress.h"
#include "base/main_ui_handler.h"
#include "base/sound_manager.h"
#include "engine/input/input.h"
#include "engine/sdk/ads_wrapper.h"
#include "shell/main_menu_manager.h"
#include "shell/shell_fixtures.h"
#include "shell/ui_level_select_thumb.h"

namespace shelltest {
namespace {

using ironhawk::MainUIHandler;
using ironhawk::MainUIState;

// Builds the scene as JSON text. The handler and its parts are joined only by id strings, so an id
// such as "t4.lock" must read the same in the thumb's component, its child and the handler's
// lists. The flag ends up in canUnlockWithVideo, which decides whether a locked level can offer a
// video.
std::string MenuScene(bool canUnlock) {
    ojson thumbs = ojson::array(), allThumbs = ojson::array(), pictures = ojson::array();
    for (int k = 1; k <= 10; ++k) {
        const std::string id = "t" + std::to_string(k);
        // Thumb k starts at 20 + (k - 1) * 220 and is 200 wide: thumb 1 covers 20 to 220 and thumb
        // 10 covers 2000 to 2200, which leaves a margin of 20 in the 2220 wide content. The button
        // passes the same 1-based k that the tests pass by hand. "Selected" starts hidden while
        // "Lock" starts shown, so an open level needs its lock hidden by the handler.
        thumbs.push_back(
            {{"id", id},
             {"name", "Level" + std::to_string(k)},
             {"components",
              {{{"type", "RectTransform"},
                {"anchorMin", {0, 0.5}},
                {"anchorMax", {0, 0.5}},
                {"pivot", {0, 0.5}},
                {"anchoredPosition", {20 + (k - 1) * 220, 0}},
                {"sizeDelta", {200, 200}}},
               {{"type", "Button"},
                {"onClick", {{{"target", "menu"}, {"op", "lspLevelThumbPressed"}, {"arg", k}}}}},
               {{"type", "UILevelSelectThumb"},
                {"selectedImage", id + ".sel"},
                {"lockImage", id + ".lock"}}}},
             {"children",
              {{{"name", "Selected"},
                {"active", false},
                {"components", {{{"type", "Image"}, {"id", id + ".sel"}}}}},
               {{"name", "Picture"}, {"components", {{{"type", "Image"}, {"id", id + ".pic"}}}}},
               {{"name", "Lock"}, {"components", {{{"type", "Image"}, {"id", id + ".lock"}}}}}}}});
        // The order matters: entry k - 1 must be level k, because Thumb() below looks thumbs up by
        // that index.
        allThumbs.push_back(id);
        pictures.push_back(id + ".pic");
    }
    ojson handler = {{"type", "MainUIHandler"},
                     {"id", "menu"},
                     {"mainMenuPanel", "p.main"},
                     {"levelSelectPanel", "p.levels"},
                     {"characterSelectPanel", "p.chars"},
                     {"characterGuns", "carousels"},
                     {"exitPanel", "p.exit"},
                     {"rewardeVideoPanel", "p.video"},
                     {"levelRenderImages", pictures},
                     {"allThumbs", allThumbs},
                     {"unlockWithVideoButton", "b.unlock"},
                     {"nextButton", "b.next"},
                     {"canUnlockWithVideo", canUnlock},
                     {"scrollRect", "scroll"},
                     {"contentPanel", "content"}};
    // Only the main menu panel starts active. The tests find these entities by path, which is made
    // of the names and not the ids, as in "Canvas/LevelSelect/Next". The strip is 1000 wide and
    // the content 2220, so the content has 1220 units to travel.
    ojson canvas = {
        {"name", "Canvas"},
        {"components", {{{"type", "Canvas"}}, handler}},
        {"children",
         {{{"id", "p.main"}, {"name", "MainMenu"}},
          {{"id", "p.levels"},
           {"name", "LevelSelect"},
           {"active", false},
           {"children",
            {{{"name", "Strip"},
              {"components",
               {{{"type", "RectTransform"}, {"pivot", {0, 0.5}}, {"sizeDelta", {1000, 240}}},
                {{"type", "ScrollRect"},
                 {"id", "scroll"},
                 {"content", "content"},
                 {"vertical", false}}}},
              {"children",
               {{{"name", "Content"},
                 {"components",
                  {{{"type", "RectTransform"},
                    {"id", "content"},
                    {"anchorMin", {0, 0.5}},
                    {"anchorMax", {0, 0.5}},
                    {"pivot", {0, 0.5}},
                    {"sizeDelta", {2220, 220}}}}},
                 {"children", thumbs}}}}},
             {{"id", "b.unlock"}, {"name", "Unlock"}, {"active", false}},
             {{"id", "b.next"}, {"name", "Next"}}}}},
          {{"id", "p.chars"}, {"name", "CharacterSelect"}, {"active", false}},
          {{"id", "p.exit"}, {"name", "Exit"}, {"active", false}},
          {{"id", "p.video"}, {"name", "Video"}, {"active", false}}}}};
    ojson doc = {{"entities", ojson::array()}};
    // The sound manager and the carousels are roots beside the canvas, so their paths carry no
    // "Canvas/" prefix and hiding a canvas panel does not hide the carousels.
    doc["entities"].push_back(ojson::parse(kSoundManager));
    doc["entities"].push_back({{"id", "carousels"}, {"name", "Carousels"}, {"active", false}});
    doc["entities"].push_back(canvas);
    return doc.dump();
}

// Owns one running game for each test and gives shorthand for reading the menu's visible state.
// Start() has to run before any other helper, since they all go through the pointers it sets.
class Menu : public ::testing::Test {
protected:
    // Stored progress before the menu loads: "HighestLevel" and "LevelsUnlocked", 0 for absent.
    void Start(int highest, int unlocked, bool canUnlock = true,
               ojson settings = DefaultSettings()) {
        // Tests with loops call Start() several times. Resetting first destroys the old game
        // before the new one is built; the assignment alone would construct the second while the
        // first still existed.
        game.reset();
        game = std::make_unique<Game>(
            Scenes{{"MainMenu", MenuScene(canUnlock)},
                   {"GamePlayWithBike", R"({"entities": [{"name": "Play"}]})"}},
            settings);
        input = game->w().AddSystem<ih::Input>();
        // The progress must be stored before the scene loads, because the start-up selection is
        // made from it. A zero writes nothing, so the key is missing as on a fresh install instead
        // of holding 0.
        if (highest) game->prefs->SetInt("HighestLevel", highest);
        if (unlocked) game->prefs->SetInt("LevelsUnlocked", unlocked);
        game->Load("MainMenu");
        game->Frame();
        menu = MainUIHandler::instance.get();
        ASSERT_TRUE(menu);
    }
    // Takes a level number from 1 to 10. There is no range check, so 0 or 11 would index outside
    // the list.
    ironhawk::UILevelSelectThumb* Thumb(int k) const {
        return menu->allThumbs[size_t(k - 1)].get();
    }
    // Locked levels and the highlighted one, as seen.
    std::vector<int> Locked() const {
        // Reads the lock's own active flag and not its state in the hierarchy, so the answer is
        // right even while the level selection panel is hidden, as it is just after start-up.
        std::vector<int> out;
        for (int k = 1; k <= 10; ++k)
            if (Thumb(k)->lockImage->entity()->activeSelf()) out.push_back(k);
        return out;
    }
    std::vector<int> Highlighted() const {
        std::vector<int> out;
        for (int k = 1; k <= 10; ++k)
            if (Thumb(k)->selectedImage->entity()->activeSelf()) out.push_back(k);
        return out;
    }
    // An entity counts as shown only if its parents are active too. A path that matches nothing
    // also gives false, so a renamed entity reads the same as a hidden one.
    bool Shown(const char* path) const {
        ih::Entity* e = nullptr;
        for (ih::Entity* x : game->w().entities())
            if (x->Path() == path) e = x;
        return e && e->activeInHierarchy();
    }
    // Both ends are included: Range(5, 10) gives six numbers. If from is greater than to, the
    // result is empty.
    std::vector<int> Range(int from, int to) const {
        std::vector<int> v;
        for (int k = from; k <= to; ++k) v.push_back(k);
        return v;
    }
    // The key is held for one frame and released for another, so two calls in a row count as two
    // separate presses.
    void Key(const char* k) {
        input->SetKey(k, true);
        game->Frame();
        input->SetKey(k, false);
        game->Frame();
    }
    std::unique_ptr<Game> game;
    // Both raw pointers borrow from the current game and are set again by each Start(). The
    // handler belongs to the loaded scene, so menu must not be used once another scene has
    // replaced it.
    ih::Input* input = nullptr;
    MainUIHandler* menu = nullptr;
};

TEST_F(Menu, AFreshInstallOpensWithLevelOneUnlockedAndSelected) {
    Start(0, 0);
    EXPECT_EQ(menu->menuState, MainUIState::MainMenu);
    EXPECT_TRUE(Shown("Canvas/MainMenu"));
    EXPECT_FALSE(Shown("Carousels"));
    EXPECT_EQ(menu->currentlySelectedThumb, 1);
    EXPECT_EQ(game->prefs->GetInt("CurrentLevelNo"), 1);
    EXPECT_EQ(Highlighted(), std::vector<int>{1});
    // With no stored progress level 1 is still open, so the locks begin at 2.
    EXPECT_EQ(Locked(), Range(2, 10));
    EXPECT_EQ(game->timeScale(), 1);

    menu->lspShowLevelSelectPanel();
    EXPECT_TRUE(Shown("Canvas/LevelSelect"));
    EXPECT_FALSE(Shown("Canvas/MainMenu"));
    EXPECT_EQ(Locked(), Range(2, 10));
    EXPECT_EQ(Highlighted(), std::vector<int>{1});
    EXPECT_TRUE(Shown("Canvas/LevelSelect/Next"));
    EXPECT_FALSE(Shown("Canvas/LevelSelect/Unlock"));
}

TEST_F(Menu, StartUpSelectsTheNewestUnlockedLevelAndBringsItIntoTheStrip) {
    Start(4, 4);
    EXPECT_EQ(menu->currentlySelectedThumb, 4);
    EXPECT_EQ(game->prefs->GetInt("CurrentLevelNo"), 4);
    EXPECT_EQ(Highlighted(), std::vector<int>{4});
    EXPECT_EQ(Locked(), Range(5, 10));
    // Thumb 4 lies 20 + 3 * 220 = 680 units into the content. A position of about 0 in the view
    // therefore means the content was moved left by that distance, putting the thumb at the
    // strip's left edge.
    const auto* view = menu->scrollRect->entity()->GetComponent<ih::RectTransform>();
    const auto* four =
        menu->contentPanel->entity()->children()[3]->GetComponent<ih::RectTransform>();
    const ih::Vec2 at = four->LocalPositionIn(*view);
    EXPECT_NEAR(at.x, 0, 0.01);
    EXPECT_NEAR(at.y, 0, 0.01);
    // Opening the level selection always starts at level 1.
    menu->lspShowLevelSelectPanel();
    EXPECT_EQ(menu->currentlySelectedThumb, 1);
    EXPECT_EQ(Highlighted(), std::vector<int>{1});
}

TEST_F(Menu, AllTenLevelsOpenLeavesTheSelectionAndTheStripAlone) {
    Start(10, 10);
    EXPECT_TRUE(Locked().empty());
    // The selected number is 1 although no thumb is highlighted: number and highlight are separate
    // state, and neither can be inferred from the other.
    EXPECT_EQ(menu->currentlySelectedThumb, 1);
    EXPECT_EQ(menu->contentPanel->anchoredPosition, ih::Vec2(0));
    EXPECT_TRUE(Highlighted().empty());
}

TEST_F(Menu, ThumbPressesRecordTheLevelAndShowOnlyWhatTheLocksAllow) {
    struct Case {
        bool canUnlock;
        int press;
        std::vector<int> highlighted;
        bool next, unlock;
    };
    // Highest unlocked 3; each press follows a press of level 2 (highlight 2, next shown).
    const std::vector<Case> cases = {
        {true, 3, {3}, true, false},
        {true, 4, {4}, false, true},   // the first locked level offers the video
        {true, 5, {2}, true, false},   // two beyond: recorded, nothing visible changes
        {false, 4, {2}, true, false},  // no video offer: only recorded
        {true, 11, {2}, true, false},
    };
    for (const Case& c : cases) {
        // A new game for each case keeps the level recorded by the previous press out of the next
        // one.
        Start(3, 3, c.canUnlock);
        menu->lspShowLevelSelectPanel();
        // Opening the panel highlights level 1, so a highlight still on 2 after the second press
        // proves that press left the display as it was.
        menu->lspLevelThumbPressed(2);
        menu->lspLevelThumbPressed(c.press);
        // The number is recorded whatever the locks say, even 11, which has no thumb. That is why
        // the visible state is checked separately.
        EXPECT_EQ(menu->currentlySelectedThumb, c.press);
        EXPECT_EQ(game->prefs->GetInt("CurrentLevelNo"), c.press);
        EXPECT_EQ(Highlighted(), c.highlighted) << c.press;
        EXPECT_EQ(Shown("Canvas/LevelSelect/Next"), c.next) << c.press;
        EXPECT_EQ(Shown("Canvas/LevelSelect/Unlock"), c.unlock) << c.press;
    }
}

TEST_F(Menu, TheScrollButtonsStepByTheOffsetInsideTheStrip) {
    Start(10, 10);
    menu->lspShowLevelSelectPanel();
    ih::ScrollRect* s = menu->scrollRect.get();
    // The step is 0.1, so going back from 0.05 would pass the start. The expected result is no
    // movement at all, not a stop at 0.
    s->SetHorizontalNormalizedPosition(0.05f);
    menu->lspPreviousLevelScrollPressed();
    EXPECT_NEAR(s->horizontalNormalizedPosition(), 0.05f, 1e-5);
    s->SetHorizontalNormalizedPosition(0.5f);
    menu->lspPreviousLevelScrollPressed();
    EXPECT_NEAR(s->horizontalNormalizedPosition(), 0.4f, 1e-5);
    // The far end behaves differently: 0.95 plus 0.1 would be 1.05, and the strip lands on exactly
    // 1.0. A further press leaves it there.
    s->SetHorizontalNormalizedPosition(0.95f);
    menu->lspNextLevelScrollPressed();
    EXPECT_NEAR(s->horizontalNormalizedPosition(), 1.0f, 1e-5);
    menu->lspNextLevelScrollPressed();
    EXPECT_NEAR(s->horizontalNormalizedPosition(), 1.0f, 1e-5);
}

TEST_F(Menu, TheBackKeyTogglesTheExitDialogOnlyOnTheMainMenu) {
    Start(0, 0);
    Key("Escape");
    EXPECT_TRUE(Shown("Canvas/Exit"));
    Key("Escape");
    EXPECT_FALSE(Shown("Canvas/Exit"));
    menu->lspShowLevelSelectPanel();
    Key("Escape");
    EXPECT_FALSE(Shown("Canvas/Exit"));
    // The dialog belongs to the main menu, so the test goes back there before opening it with the
    // button's own handler.
    menu->showMainMenuPanel();
    menu->Exit();
    EXPECT_TRUE(Shown("Canvas/Exit"));
    // The mark is taken just before the action, so only log lines written after it are counted.
    const size_t mark = game->Mark();
    menu->OnYesExit();
    EXPECT_EQ(game->Lines("quit", mark).size(), 1u);
}

TEST_F(Menu, TheScreensFollowTheButtonsAndTheCarouselHandsOverToTheGameplayScene) {
    Start(5, 5);
    menu->mmpPlayButtonPressed();
    EXPECT_EQ(menu->menuState, MainUIState::CharacterSelect);
    EXPECT_TRUE(Shown("Canvas/CharacterSelect"));
    EXPECT_TRUE(Shown("Carousels"));
    EXPECT_FALSE(Shown("Canvas/MainMenu"));
    size_t mark = game->Mark();
    menu->cspBackButtonPressed();
    // A single press of the back button is expected to play the sound twice, so the list holds two
    // equal entries.
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
              (std::vector<std::string>{"oneshot:buttonSound", "oneshot:buttonSound"}));
    EXPECT_TRUE(Shown("Canvas/MainMenu"));
    EXPECT_FALSE(Shown("Carousels"));

    menu->lspShowLevelSelectPanel();
    menu->lspLevelThumbPressed(3);
    // Next is the step that hands the pressed level to the global manager, which is where the
    // following check reads 3.
    menu->lspNextButtonPressed();
    EXPECT_EQ(ironhawk::VelkGlobalGameManager::Instance()->currentLevel, 3);
    menu->cspShowLevelSelectPanel();
    EXPECT_TRUE(Shown("Canvas/CharacterSelect"));

    mark = game->Mark();
    menu->mmpRateUsPressed();
    menu->mmpMoreGamesPressed();
    const auto urls = game->Lines("url", mark);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["address"], "https://store.example.invalid/apps/details?id=test");
    EXPECT_EQ(urls[1]["address"], "https://store.example.invalid/apps/developer?id=Test");

    menu->cspNextButtonPressed(1, "Blue Charger");
    // The load shows up after a frame has run, and back() picks the newest of all the scene loads
    // logged so far, the menu's own included.
    game->Frame();
    EXPECT_EQ(game->Lines("scene.load").back()["name"], "GamePlayWithBike");
    // The handler is gone with its scene, but the level chosen in it is still read.
    ASSERT_TRUE(MainUIHandler::instance);
    EXPECT_FALSE(MainUIHandler::instance.IsAlive());
    EXPECT_EQ(MainUIHandler::instance->currentlySelectedThumb, 3);
    // Loading the menu again puts a live handler in the instance. It selects from the stored
    // progress, so the level is 5 again and not the 3 pressed earlier.
    game->Load("MainMenu");
    game->Frame();
    EXPECT_TRUE(MainUIHandler::instance.IsAlive());
    EXPECT_EQ(MainUIHandler::instance->currentlySelectedThumb, 5);
}

// The rewarded video offered for the first locked level unlocks it once watched to its end.
TEST_F(Menu, TheUnlockVideoWatchedToItsEndOpensTheLevelAndClosedEarlyChangesNothing) {
    for (const bool watched : {true, false}) {
        ojson settings = DefaultSettings();
        // The setting has to be changed before Start(), because the game receives its settings
        // when it is constructed. It decides whether the simulated video is watched to the reward
        // or closed early.
        settings["ads"]["network"]["rewarded"]["watchToReward"] = watched;
        Start(3, 3, true, settings);
        // The ads wrapper belongs to the world of the current game, so it is fetched again on each
        // pass of the loop.
        ih::AdsWrapper* ads = ih::AdsWrapper::Of(game->w());
        menu->lspShowLevelSelectPanel();
        menu->lspLevelThumbPressed(4);
        menu->lspUnlockWithVideoPressed();  // nothing loaded yet: no video
        EXPECT_EQ(ads->RewardedState("rewarded"), ih::AdUnitState::None);
        ads->LoadRewarded("rewarded");
        // Loading takes simulated time. Without this second the unit would not be ready and the
        // next press would again show no video.
        game->RunFor(1);
        ASSERT_EQ(ads->RewardedState("rewarded"), ih::AdUnitState::Loaded);

        menu->lspUnlockWithVideoPressed();
        EXPECT_EQ(ads->RewardedState("rewarded"), ih::AdUnitState::Showing);
        EXPECT_EQ(Locked(), Range(4, 10)) << "the display refreshes at once, still locked";
        // Long enough for the video to end either way. Only now can the reward arrive, which is
        // why the locks were still unchanged right after the press.
        game->RunFor(1.5);
        EXPECT_NE(ads->RewardedState("rewarded"), ih::AdUnitState::Showing);
        // The reward raises both stored values from 3 to 4, moves the first lock to 5 and swaps
        // the unlock button for Next.
        if (watched) {
            EXPECT_EQ(game->prefs->GetInt("HighestLevel"), 4);
            EXPECT_EQ(game->prefs->GetInt("LevelsUnlocked"), 4);
            EXPECT_EQ(Locked(), Range(5, 10));
            EXPECT_EQ(Highlighted(), std::vector<int>{4});
            EXPECT_TRUE(Shown("Canvas/LevelSelect/Next"));
            EXPECT_FALSE(Shown("Canvas/LevelSelect/Unlock"));
        } else {
            // Without the reward the stored values stay at 3 and the unlock button remains, so the
            // offer can be taken again.
            EXPECT_EQ(game->prefs->GetInt("HighestLevel"), 3);
            EXPECT_EQ(game->prefs->GetInt("LevelsUnlocked"), 3);
            EXPECT_EQ(Locked(), Range(4, 10));
            EXPECT_TRUE(Shown("Canvas/LevelSelect/Unlock"));
        }
    }
}

TEST_F(Menu, TheMessagePanelClosesWithItsButton) {
    Start(0, 0);
    menu->rewardeVideoPanel->SetActive(true);
    menu->OnOkDisable();
    EXPECT_FALSE(Shown("Canvas/Video"));
    const size_t mark = game->Mark();
    // The panel is already closed here, yet the button sound is still expected: it does not depend
    // on the panel having been open.
    menu->OnOkDisable();
    EXPECT_EQ(game->Sounds("SoundManager/Effects", mark),
              std::vector<std::string>{"oneshot:buttonSound"});
}

// The small menu controller: its exit dialog, play with the loading panel, and the two pages.
TEST(MainMenuController, TheExitDialogPlayAndThePagesAnswerTheirButtons) {
    // This controller has its own small scene, with both panels hidden at first. The second scene
    // must exist under the name that play loads.
    Game game(Scenes{{"Menu", std::string(R"({"entities": [)") + kSoundManager + R"(,
        {"name": "Menu", "components": [{"type": "MainMenuManager", "exitPanel": "exit", "loadingPanel": "loading"}]},
        {"id": "exit", "name": "Exit", "active": false},
        {"id": "loading", "name": "Loading", "active": false}]})"},
                     {"GamePlayWithBike", R"({"entities": [{"name": "Play"}]})"}});
    ih::Input* input = game.w().AddSystem<ih::Input>();
    game.Load("Menu");
    game.Frame();
    auto* m = game.Get<ironhawk::MainMenuManager>("Menu");
    // The pointer is read before the assertion below, so a missing component has to be handled
    // here.
    ih::Entity* exit = m ? m->exitPanel.get() : nullptr;
    ASSERT_TRUE(m && exit);
    input->SetKey("Escape", true);
    game.Frame();
    input->SetKey("Escape", false);
    game.Frame();
    EXPECT_TRUE(exit->activeSelf()) << "the back key opens the dialog";
    // This mark covers four calls: opening an open dialog, closing it, closing it again and
    // reopening it. Only the two that change something make a sound, hence the total of 2.
    size_t mark = game.Mark();
    m->OnExit();
    EXPECT_TRUE(game.Sounds("SoundManager/Effects", mark).empty()) << "already open: nothing";
    m->Stay();
    EXPECT_FALSE(exit->activeSelf());
    m->Stay();
    m->OnExit();
    EXPECT_TRUE(exit->activeSelf());
    EXPECT_EQ(game.Sounds("SoundManager/Effects", mark).size(), 2u);
    mark = game.Mark();
    m->RateUs();
    m->OnMoreApps();
    const auto urls = game.Lines("url", mark);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["address"], "https://store.example.invalid/apps/details?id=test");
    EXPECT_EQ(urls[1]["address"], "https://store.example.invalid/apps/developer?id=Test");
    mark = game.Mark();
    // Quitting is only logged in the test game, so the same scene can go on to test play.
    m->Leave();
    EXPECT_EQ(game.Lines("quit", mark).size(), 1u);
    m->OnPlay();
    // The loading panel has to be checked before the next frame, because that frame replaces the
    // menu scene.
    EXPECT_TRUE(game.Find("Loading"));
    game.Frame();
    EXPECT_EQ(game.Lines("scene.load").back()["name"], "GamePlayWithBike");
}

}  // namespace
}  // namespace shelltest
