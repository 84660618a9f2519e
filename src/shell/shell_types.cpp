#include "shell/shell_types.h"

#include "engine/core/reflection.h"
#include "shell/local_game_manager.h"
#include "shell/ui_manager.h"

namespace ironhawk {

void RegisterShellTypes() {
    ih::Types().Add<LocalGameManager>();
    ih::Types().Add<UIManager>();
    using S = UIState;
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
