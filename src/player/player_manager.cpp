#include "player/player_manager.h"

#include "engine/core/world.h"
#include "engine/runtime/prefs.h"
#include "shell/global_strings.h"

namespace ironhawk {

void PlayerManager::Activate(const ih::Ref<ih::Entity>& e) {
    if (e) e->SetActive(true);
}

void PlayerManager::OnCreate() {
    if (!instance) instance = this;
    const ih::Prefs* prefs = ih::Prefs::Of(world());
    const bool tutorialDone = prefs && prefs->GetInt(Keys::Tu, 0) == 1;
    if (tutorialDone) {
        // The car form; the robot is left as the scene has it.
        Activate(car);
        for (auto& s : carstuff) Activate(s);
        playerState = Player::car;
        currentPlayer = car;
    } else {
        Activate(robot);
        currentPlayer = robot;
        for (auto& s : robotStuff) Activate(s);
        playerState = Player::robot;
    }
}

}  // namespace ironhawk
