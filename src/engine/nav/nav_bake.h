#pragma once
// Bakes geometry into a tiled navigation mesh. Tiles are built on worker threads; the
// result is byte for byte the same whatever the thread count.
#include <memory>
#include <string>

#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"

namespace ih {

// Null with *error set when the settings are bad, the geometry has no walkable triangles or
// nothing walkable is left after the bake. Logs nothing: the caller decides.
std::unique_ptr<NavMesh> BakeNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings,
                                     std::string* error);

}  // namespace ih
