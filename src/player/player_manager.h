#pragma once
// Owns the robot and car forms of a gameplay scene and names the form in play: every other
// part finds the player through PlayerManager::instance->currentPlayer.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

enum class Player : int32_t { robot = 0, car = 1, bike = 2 };

class PlayerManager : public ih::Component {
    IH_OBJECT(PlayerManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PlayerManager>& t) {
        t.Field("car", &PlayerManager::car)
            .Field("robot", &PlayerManager::robot)
            .Field("carstuff", &PlayerManager::carstuff)
            .Field("robotStuff", &PlayerManager::robotStuff);
    }
    static inline ih::Ref<PlayerManager> instance;

    ih::Ref<ih::Entity> car;                                // the car form; carries JetController
    ih::Ref<ih::Entity> robot;                              // the robot form
    std::vector<ih::Ref<ih::Entity>> carstuff, robotStuff;  // shown only with their form

    Player playerState = Player::robot;  // the form in play
    ih::Ref<ih::Entity> currentPlayer;   // the position holder of the form in play

    // The one lookup of the player: instance->currentPlayer, or null without a manager.
    static ih::Entity* CurrentPlayer() {
        PlayerManager* pm = instance.get();
        return pm ? pm->currentPlayer.get() : nullptr;
    }

    // Registers the manager and picks the starting form from the stored "Tu".
    void OnCreate() override;

private:
    static void Activate(const ih::Ref<ih::Entity>& e);
};

}  // namespace ironhawk
