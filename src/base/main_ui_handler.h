#pragma once
// The main menu's three screens on one canvas (main menu, level selection, character
// selection), the level strip with its locks and the selected level, the exit dialog, and the
// hand-over to the gameplay scene. Its instance stays readable after the menu scene is
// unloaded: the handle keeps the destroyed handler's last field values, and the gameplay scene
// reads the chosen level through it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace ironhawk {

class UILevelSelectThumb;
class VelkSelectorManager;

enum class MainUIState : int32_t { MainMenu = 0, LevelSelect = 1, CharacterSelect = 2, Misc = 3 };

class MainUIHandler : public ih::Component {
    IH_OBJECT(MainUIHandler, ih::Component)
public:
    static void Describe(ih::TypeBuilder<MainUIHandler>& t);
    static inline ih::Retained<MainUIHandler> instance;

    static constexpr int32_t kLevels = 10;

    MainUIState menuState = MainUIState::MainMenu;
    std::vector<ih::Ref<VelkSelectorManager>> selectorManager;
    ih::Ref<ih::Entity> mainMenuPanel, levelSelectPanel, characterSelectPanel, characterGuns;
    ih::Ref<ih::Entity> exitPanel, rewardeVideoPanel;
    std::vector<ih::Ref<ih::Image>> levelRenderImages;
    std::vector<ih::Ref<ih::Texture>> levelRenderSprites;
    std::vector<ih::Ref<UILevelSelectThumb>> allThumbs;  // thumb k is entry k - 1
    ih::Ref<ih::Entity> unlockWithVideoButton, nextButton;
    bool canUnlockWithVideo = false;
    int32_t currentlySelectedThumb = 1;
    ih::Ref<ih::ScrollRect> scrollRect;
    ih::Ref<ih::RectTransform> contentPanel;
    float scrollOffset = 0.1f;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    void showMainMenuPanel();
    void mmpPlayButtonPressed();
    void mmpRateUsPressed();
    void mmpMoreGamesPressed();
    void lspShowLevelSelectPanel();
    void lspLevelThumbPressed(int32_t thumbNum);
    void lspNextLevelScrollPressed();
    void lspPreviousLevelScrollPressed();
    void lspNextButtonPressed();
    void lspBackButtonPressed();
    void lspUnlockWithVideoPressed();
    void UnlockThisLevel();
    void cspShowLevelSelectPanel();
    // Both arguments are ignored: the carousels have already stored their choices.
    void cspNextButtonPressed(int32_t weaponIndex, std::string weaponName);
    void cspBackButtonPressed();
    void Exit();
    void OnYesExit();
    void OnOkDisable();
    void ShowRobotSelectionAd();
    void ShowBikeSelectionAd();
    void ShowEagleSelectionAd();
    void ShowMainMenuAd();
    void ShowLevelSelectionAd();
    void ReportEvent(std::string s);
    void onClickVideo() {}

    void switchScreen();
    void SnapTo(ih::RectTransform* target);
    void deselectAllThumbsExcept(int32_t thumbNumber);
    void setAllLockSprites();
    void setupLevelLockUnlockStatus();
    void lspOpenLevelSelectPanel();

private:
    // The reward of the unlock video: the level offered when it was asked for.
    void LevelVideoWatched();
    int32_t videoLevel_ = 0;
};

}  // namespace ironhawk
