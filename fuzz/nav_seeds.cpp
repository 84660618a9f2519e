// Writes the navigation mesh seeds of fuzz/corpus/navmesh: small bakes (one tile, and four
// tiles around an obstacle) that the harness mutates. Run: fuzz_nav_seeds FOLDER.
#include <cstdio>
#include <string>

#include "engine/nav/nav_bake.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_nav_seeds FOLDER\n");
        return 2;
    }
    struct Seed {
        const char* name;
        float half, tileSize;
        bool box;
    } seeds[] = {{"one_tile.nav", 3, 32, false}, {"four_tiles_box.nav", 4, 16, true}};
    for (const Seed& s : seeds) {
        ih::NavGeometry g;
        const glm::vec3 v[] = {{-s.half, 0, -s.half}, {-s.half, 0, s.half}, {s.half, 0, s.half}, {s.half, 0, -s.half}};
        const uint32_t i[] = {0, 1, 2, 0, 2, 3};
        g.AddTriangles(v, i, true);
        if (s.box) g.AddBox({0, 1, 0}, {1, 1, 1});
        ih::NavBuildSettings settings;
        settings.cellSize = 0.5f;
        settings.tileSize = s.tileSize;
        settings.threads = 1;
        std::string error;
        auto mesh = ih::BakeNavMesh(g, settings, &error);
        if (!mesh || !mesh->Save(std::string(argv[1]) + "/" + s.name, &error)) {
            std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
            return 1;
        }
    }
    return 0;
}
