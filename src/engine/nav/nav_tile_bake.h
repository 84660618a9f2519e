#pragma once
// One tile of a navigation bake: voxelise the triangles touching it, filter, block solids,
// erode by the agent radius, build polygons and pack them as Detour tile data.
#include <Recast.h>

#include <cstdint>
#include <span>
#include <string>

#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_geometry.h"

namespace ih::navbake {

struct TileInput {
    const NavGeometry* geometry = nullptr;
    const uint8_t* areas = nullptr;  // Recast area per triangle
    std::span<const uint32_t> triangles;
    std::span<const uint32_t> solids;
};

struct TileOutput {
    unsigned char* data = nullptr;  // dtAlloc'ed; null for a tile without walkable area
    int size = 0;
    int polys = 0;
    std::string error;
};

// cfg holds the tile-independent values; bmin/bmax are those of the whole grid.
TileOutput BakeTile(const rcConfig& cfg, const NavBuildSettings& settings, int tx, int ty,
                    const TileInput& input);

}  // namespace ih::navbake
