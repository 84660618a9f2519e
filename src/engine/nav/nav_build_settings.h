#pragma once
// How a navigation mesh is baked. Metres, degrees; Y up.

namespace ih {

struct NavBuildSettings {
    float cellSize = 0.3f;       // voxel size on the ground plane, m, > 0; default 0.3
    float cellHeight = 0.2f;     // voxel height, m, > 0; default 0.2
    float agentRadius = 0.5f;    // walkable area keeps this far from walls, m, >= 0; default 0.5
    float agentHeight = 2.0f;    // clearance needed under ceilings, m, > 0; default 2
    float agentMaxClimb = 0.4f;  // steps up to this height are walkable, m, >= 0; default 0.4
    float agentMaxSlope = 45.0f; // steepest walkable ground, degrees, 0..90; default 45
    float tileSize = 32.0f;      // m, > 0, rounded to whole cells; default 32
    int threads = 0;             // bake workers, >= 0; 0 (default) = hardware threads
};

}  // namespace ih
