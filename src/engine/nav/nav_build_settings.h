#pragma once
// How a navigation mesh is baked. Metres, degrees; Y up.

namespace ih {

struct NavBuildSettings {
    float cellSize = 0.3f;       // voxel size on the ground plane
    float cellHeight = 0.2f;     // voxel height
    float agentRadius = 0.5f;    // walkable area keeps this far from walls
    float agentHeight = 2.0f;    // clearance needed under ceilings
    float agentMaxClimb = 0.4f;  // steps up to this height are walkable
    float agentMaxSlope = 45.0f;
    float tileSize = 32.0f;  // rounded to whole cells
    int threads = 0;         // bake workers; 0 = hardware threads
};

}  // namespace ih
