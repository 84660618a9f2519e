/*
 * Puts the shell's component classes and two enumerations into the global type registry in one
 * call. Components are added by type alone, whereas each enumeration brings a hand-written table
 * pairing names with values.
 */
#include "shell/shell_types.h"

#include "base/main_ui_handler.h"
#include "engine/core/reflection.h"
#include "shell/global_game_manager.h"
#include "shell/local_game_manager.h"
#include "shell/scene_loader.h"
#include "shell/main_menu_manager.h"
#include "shell/plimo_splash.h"
#include "shell/splash_screen.h"
#include "shell/ui_level_select_thumb.h"
#include "shell/ui_manager.h"
#include "shell/user_consent_manager.h"

namespace ironhawk {

void RegisterShellTypes() {
    ih::Types().Add<LocalGameManager>();
    ih::Types().Add<SceneLoader>();
    ih::Types().Add<UIManager>();
    ih::Types().AddEnum<MainUIState>({{"MainMenu", MainUIState::MainMenu},
                                      {"LevelSelect", MainUIState::LevelSelect},
                                      {"CharacterSelect", MainUIState::CharacterSelect},
                                      {"Misc", MainUIState::Misc}});
    ih::Types().Add<UILevelSelectThumb>();
    ih::Types().Add<MainUIHandler>();
    ih::Types().Add<MainMenuManager>();
    ih::Types().Add<GlobalGameManager>();
    ih::Types().Add<UserConsentManager>();
    ih::Types().Add<PlimoSplash>();
    ih::Types().Add<SplashScreen>();
    using S = UIState;
    // All eight enumerators have a row, including resume, which UIManager::UIHandler accepts as a
    // request but records as gamePlay. The table does not follow the enum by itself, so a new
    // enumerator needs a row here too. The string levelCompleteVideoPanel names the state, while
    // the UIManager field holding its panel is registered as levelCompleteVideoPane.
    ih::Types().AddEnum<UIState>({{"pause", S::pause},
                                  {"gamePlay", S::gamePlay},
                                  {"levelComplete", S::levelComplete},
                                  {"levelFail", S::levelFail},
                                  {"rewardedVideo", S::rewardedVideo},
                                  {"resume", S::resume},
                                  {"levelCompleteVideoPanel", S::levelCompleteVideoPanel},
                                  {"rateUS", S::rateUS}});
}

}  // namespace ironhawk
