#pragma once
// A scene's navigation settings: the agent the mesh is baked for and the voxel sizes, or a
// mesh baked beforehand (`bakedFile`, under the content folder) to load instead of baking.
// One per scene; without one the defaults of NavBuildSettings apply.
#include <string>

#include "engine/core/component.h"
#include "engine/nav/nav_build_settings.h"

namespace ih {

class NavMeshSettings : public Component {
    IH_OBJECT(NavMeshSettings, Component)
public:
    static void Describe(TypeBuilder<NavMeshSettings>& t) {
        t.Field("agentRadius", &NavMeshSettings::agentRadius)
            .Field("agentHeight", &NavMeshSettings::agentHeight)
            .Field("agentMaxClimb", &NavMeshSettings::agentMaxClimb)
            .Field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
            .Field("cellSize", &NavMeshSettings::cellSize)
            .Field("cellHeight", &NavMeshSettings::cellHeight)
            .Field("tileSize", &NavMeshSettings::tileSize)
            .Field("bakedFile", &NavMeshSettings::bakedFile);
    }
    float agentRadius = NavBuildSettings{}.agentRadius;
    float agentHeight = NavBuildSettings{}.agentHeight;
    float agentMaxClimb = NavBuildSettings{}.agentMaxClimb;
    float agentMaxSlope = NavBuildSettings{}.agentMaxSlope;
    float cellSize = NavBuildSettings{}.cellSize;
    float cellHeight = NavBuildSettings{}.cellHeight;
    float tileSize = NavBuildSettings{}.tileSize;
    std::string bakedFile;  // e.g. "nav/City.navmesh"; empty: bake from the scene

    NavBuildSettings Build() const;
    // A new scene's settings: the navigation system bakes again.
    void OnEnable() override;
};

}  // namespace ih
