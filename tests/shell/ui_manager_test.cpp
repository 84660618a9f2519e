// The panel switcher: one panel per state, resume recorded as gameplay, design events.
#include "shell/ui_manager.h"

#include "engine/ui/button.h"
#include "shell/shell_fixtures.h"

namespace shelltest {
namespace {

using ironhawk::UIManager;
using ironhawk::UIState;

// Each test gets a new fixture and so a new game, with one frame already run so that the
// components have started.
class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<Game>(std::vector<std::pair<std::string, std::string>>{
            {"GamePlayWithBike", GameplayScene(2)}});
        game->Load("GamePlayWithBike");
        game->Frame();
    }
    // Needs a loaded scene with a switcher in it; after game.reset() call it only once the next
    // Load is done.
    UIManager& ui() { return *UIManager::instance; }
    std::unique_ptr<Game> game;
};

TEST_F(Panels, EachStateShowsItsPanelAloneAndRecordsItsState) {
    struct Case {
        UIState state;
        const char* panel;
        UIState recorded;
    };
    const Case cases[] = {
        {UIState::pause, "PausePanel", UIState::pause},
        {UIState::gamePlay, "HUD", UIState::gamePlay},
        {UIState::levelComplete, "LevelComplete", UIState::levelComplete},
        {UIState::levelFail, "LevelFail", UIState::levelFail},
        {UIState::rewardedVideo, "RewardedVideo", UIState::rewardedVideo},
        {UIState::resume, "HUD", UIState::gamePlay},  // never recorded as resume
        {UIState::levelCompleteVideoPanel, "LevelCompleteVideo", UIState::levelCompleteVideoPanel},
        {UIState::rateUS, "RateUs", UIState::rateUS},
    };
    // Eight by eight gives 64 transitions. The same state on both sides covers the repeat, which
    // must leave the panel shown rather than toggle it.
    for (const Case& c : cases)
        for (const Case& from : cases) {  // from every other state, and twice in a row
            SCOPED_TRACE(std::string(from.panel) + " -> " + c.panel);
            ui().UIHandler(from.state);
            ui().UIHandler(c.state);
            EXPECT_EQ(ActivePanels(), std::vector<std::string>{c.panel});
            EXPECT_EQ(ui().uiState, c.recorded);
        }
}

TEST_F(Panels, AValueOutsideTheEnumerationChangesNothing) {
    // Starts from levelFail rather than the gameplay state the scene opens in, so a fallback to
    // gameplay would be noticed.
    ui().UIHandler(UIState::levelFail);
    const size_t mark = game->Mark();
    ui().UIHandler(static_cast<UIState>(42));
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"LevelFail"});
    EXPECT_EQ(ui().uiState, UIState::levelFail);
    // No trace line at all means the panels were not hidden and shown again in between.
    EXPECT_TRUE(game->Lines("panel.active", mark).empty());
}

TEST_F(Panels, ResetAllHidesTheSevenInFieldOrder) {
    ui().pause->SetActive(true);
    ui().rateUsPanel->SetActive(true);
    const size_t mark = game->Mark();
    ui().ResetAll();
    EXPECT_TRUE(ActivePanels().empty());
    std::vector<std::string> hidden;
    for (auto& l : game->Lines("panel.active", mark)) hidden.push_back(l["path"]);
    // The HUD is on from the scene itself, which makes three active panels. The four that were
    // already hidden leave no line.
    EXPECT_EQ(hidden,
              (std::vector<std::string>{"Canvas/PausePanel", "Canvas/HUD", "Canvas/RateUs"}));
}

TEST_F(Panels, SceneStartRecordsGameplayWithoutTouchingThePanels) {
    // A design with the pause panel shown as well: both stay as designed.
    std::string doc = GameplayScene(1);
    // Must match the text in GameplayScene character for character; otherwise find fails and
    // replace throws std::out_of_range.
    const std::string off = R"("id": "p.pause", "name": "PausePanel", "active": false)";
    doc.replace(doc.find(off), off.size(),
                R"("id": "p.pause", "name": "PausePanel", "active": true)");
    // The old game has to end first: assigning straight away would build the new one while the old
    // one lives, and the old one's end would then detach the log.
    game.reset();
    game = std::make_unique<Game>(
        std::vector<std::pair<std::string, std::string>>{{"GamePlayWithBike", doc}});
    game->Load("GamePlayWithBike");
    // Set between the load and the first frame, so that the start is seen to overwrite it.
    ui().uiState = UIState::levelFail;
    game->Frame();
    EXPECT_EQ(ui().uiState, UIState::gamePlay);
    EXPECT_EQ(ActivePanels(), (std::vector<std::string>{"PausePanel", "HUD"}));
}

TEST_F(Panels, ReportEventSendsTheButtonsTextAsADesignEvent) {
    size_t mark = game->Mark();
    ui().ReportEvent("Level Complete Next");
    // The click runs both bindings of the button, the pause and the report; the text comes from
    // the binding's "arg", not from the button's name.
    ASSERT_TRUE(game->Get<ih::Button>("Canvas/HUD/Pause")->Click());  // bound with a text
    std::vector<std::string> events;
    for (auto& l : game->Lines("analytics", mark)) events.push_back(l["event"]);
    EXPECT_EQ(events, (std::vector<std::string>{"Level Complete Next", "HUD Pause"}));

    game.reset();
    // The same scene without the analytics object: the event is dropped with a warning as the last
    // log line.
    game = std::make_unique<Game>(std::vector<std::pair<std::string, std::string>>{
        {"GamePlayWithBike", GameplayScene(1, false)}});
    game->Load("GamePlayWithBike");
    game->Frame();
    mark = game->Mark();
    ui().ReportEvent("Lost");
    EXPECT_TRUE(game->Lines("analytics", mark).empty());
    EXPECT_EQ(game->Lines("log", mark).back()["level"], "warning");
}

}  // namespace
}  // namespace shelltest
