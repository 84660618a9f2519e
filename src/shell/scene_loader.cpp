/*
 * Passes a scene name on to the world's SceneManager, and does nothing without one.
 */
#include "shell/scene_loader.h"

#include "engine/core/world.h"
#include "engine/runtime/scene_manager.h"

namespace ironhawk {

void SceneLoader::LoadScene(std::string scene) {
    if (ih::SceneManager* sm = ih::SceneManager::Of(world())) sm->LoadScene(scene);
}

}  // namespace ironhawk
