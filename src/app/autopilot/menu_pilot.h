#pragma once
// The autopilot at the front end and the panels: it reads the screen every frame and clicks
// what a player would — the consent question, the main menu's level selection (the newest
// open level), the robot, bike and eagle screens, the revive offer, the fail and complete
// panels, the rate-us prompt — and hands the frame to the level's player while the game is in
// play. It waits while the splash, the loading screen or a full-screen ad or video shows.
#include <cstdint>
#include <string>

#include "app/autopilot/player_hands.h"
#include "app/autopilot/screen_reader.h"

namespace ih {

class World;

enum class MenuScreen {
    Waiting,        // nothing to press: splash, loading, a panel on its way
    Covered,        // a full-screen ad or video
    Consent,
    MainMenu,
    LevelSelect,
    Characters,
    Play,           // the level's own controls: the field pilot's frame
    ReviveOffer,
    LevelFail,
    LevelComplete,  // also the rate-us prompt and the bonus-video offer after a win
    Paused,
    Popup,          // another question on screen (exit, privacy, unlock video)
};

const char* MenuScreenName(MenuScreen s);

class MenuPilot {
public:
    // What a frame's look at the screen brought.
    struct Seen {
        MenuScreen screen = MenuScreen::Waiting;
        bool play = false;           // the level is in play: give the frame to the field pilot
        bool playBegan = false;      // a fresh start of the level (a load or a restart)
        bool levelChosen = false;    // the play button of the character screens was pressed
        bool completed = false;      // the level-complete panel (or its prompts) came up
        bool failed = false;         // the fail panel came up
        bool reviveOffered = false;  // the revive offer came up
    };

    MenuPilot(World& w, Input& in, PlayerHands& hands);

    // Once before every frame, after PlayerHands::BeforeFrame (a click starts on the next).
    Seen Frame(float dt);

    // Leave the level in play through the pause panel's home button (a level given up).
    void LeaveLevel() { leaving_ = true; }
    // The level number picked in the level selection ("Level 3" → 3), 0 before the first.
    int chosenLevel() const { return chosenLevel_; }
    // Real seconds the screen has shown the same thing with nothing in play.
    double stuckSeconds() const { return stuck_; }
    const ScreenView& view() const { return view_; }
    const std::string& lastClick() const { return lastClick_; }

    // Real seconds between two clicks: the screen has its answer by then.
    static constexpr double kClickPause = 0.5;
    // Real seconds a revive offer may stay after its watch button before it is closed.
    static constexpr double kOfferPatience = 3.0;
    // Frames between two looks at the screen: a player takes it in a few times a second, and
    // reading it (every button's click point through the hit test) is the autopilot's dearest work.
    static constexpr int kLookEvery = 6;

private:
    Seen Look(float dt);
    MenuScreen Classify() const;
    bool ClickButton(std::string_view suffix);
    void LevelSelect();
    void Characters();

    World& w_;
    Input& in_;
    PlayerHands& hands_;
    ScreenView view_;
    MenuScreen last_ = MenuScreen::Waiting;
    double sinceClick_ = 1e9;
    int sinceLook_ = kLookEvery;  // frames since the screen was last read
    bool inPlay_ = false;         // what the last look saw: the level in play
    double onScreen_ = 0;  // real seconds on the current screen kind
    double stuck_ = 0;
    std::string signature_, lastClick_;
    int chosenLevel_ = 0, pickedThumb_ = 0, scrolls_ = 0;
    static constexpr int kMaxScrolls = 12;
    // attempt_: a start of the level is in play (until its fail or complete panel);
    // fromMenu_: the next start is the one the level selection asked for.
    // won_: this start of the level was won (its complete panel or a prompt came up).
    bool leaving_ = false, watched_ = false, attempt_ = false, fromMenu_ = false, won_ = false;
};

}  // namespace ih
