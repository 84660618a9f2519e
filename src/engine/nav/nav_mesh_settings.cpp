/*
 * Copies the component's fields into the settings a bake takes, and on enabling marks the world's
 * navigation system dirty, so its next frame or mesh request rebakes.
 */
#include "engine/nav/nav_mesh_settings.h"

#include "engine/nav/nav_system.h"

namespace ih {

NavBuildSettings NavMeshSettings::Build() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    return s;
}

void NavMeshSettings::OnEnable() {
    if (NavSystem* s = NavSystem::Of(world())) s->dirty_ = true;
}

}  // namespace ih
