#pragma once
// The gameplay scene's panel switcher: exactly one of its seven full-screen panels is shown,
// the one of the state last asked for through UIHandler.
#include <string>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

enum class UIState : int32_t {
    pause = 0,
    gamePlay = 1,
    levelComplete = 2,
    levelFail = 3,
    rewardedVideo = 4,
    resume = 5,  // shows the gameplay panel and is recorded as gamePlay
    levelCompleteVideoPanel = 6,
    rateUS = 7,
};

class UIManager : public ih::Component {
    IH_OBJECT(UIManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<UIManager>& t);

    static inline ih::Ref<UIManager> instance;

    UIState uiState = UIState::gamePlay;  // the recorded state
    ih::Ref<ih::Entity> pause, gamePlay, levelComplete, levelFail, rewardedVideo,
        levelCompleteVideoPane, rateUsPanel;

    void OnCreate() override;
    void OnStart() override;

    void UIHandler(UIState uState);
    void ResetAll();
    // For panel buttons: the text set per button goes out as a design event.
    void ReportEvent(std::string s);

private:
    static void Show(const ih::Ref<ih::Entity>& panel, bool on);
};

}  // namespace ironhawk
