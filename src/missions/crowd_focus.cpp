/*
 * Hands the active player's position to the navigation system each frame, and clears the focus
 * when there is no such player.
 */
#include "missions/crowd_focus.h"

#include "engine/nav/nav_system.h"
#include "player/player_manager.h"

namespace ironhawk {

void CrowdFocus::OnFrame() {
    ih::NavSystem* nav = ih::NavSystem::Of(world());
    if (!nav) return;
    const ih::Entity* player = PlayerManager::CurrentPlayer();
    if (player && player->activeInHierarchy())
        nav->SetFocus(player->position(), radius);
    else
        nav->SetFocus(std::nullopt, 0);
}

// No further frame would clear the focus once this is disabled, so it is dropped here.
void CrowdFocus::OnDisable() {
    if (ih::NavSystem* nav = ih::NavSystem::Of(world())) nav->SetFocus(std::nullopt, 0);
}

}  // namespace ironhawk
