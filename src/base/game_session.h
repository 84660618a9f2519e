#pragma once
// What the levels and the player forms tell the play session above them: the scenario is
// complete, the level is failed, show or hide the way arrows; and whether the gameplay panel is
// the one shown. The shell answers (LocalGameManager, UIManager) and connects itself when
// created, so the folders below it never include the shell.
#include <cstdint>

namespace ironhawk {

enum class LevelFailReason : int32_t { timeUp = 0, healthDown = 1, carReach = 2 };

class GameSession {
public:
    virtual void OnComplete() = 0;
    virtual void Fail(LevelFailReason reason) = 0;
    virtual void OnLevelFail() = 0;
    virtual void TurnOnArrows(bool onOf) = 0;

    // The session of the scene in play, or null: none yet, or it was destroyed.
    static GameSession* Current() { return current_ ? current_() : nullptr; }
    // True when the panel switcher shows the gameplay panel; false without a panel switcher.
    static bool ShowingGamePlay() { return showingGamePlay_ && showingGamePlay_(); }

    static void ConnectSession(GameSession* (*current)()) { current_ = current; }
    static void ConnectPanels(bool (*showingGamePlay)()) { showingGamePlay_ = showingGamePlay; }

protected:
    ~GameSession() = default;

private:
    static inline GameSession* (*current_)() = nullptr;
    static inline bool (*showingGamePlay_)() = nullptr;
};

}  // namespace ironhawk
