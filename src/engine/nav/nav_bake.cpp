/*
 * Turns triangle geometry into a tiled Detour navigation mesh. The settings are checked and
 * converted to voxel units, triangles and solids are sorted into the tiles they touch, worker
 * threads bake the tiles, and one thread then adds the results to the mesh in index order. Until
 * the mesh accepts a tile, its data belongs to the tiles list, so each failure after the bake has
 * to free what is left there.
 */
#include "engine/nav/nav_bake.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <thread>

#include "engine/nav/nav_tile_bake.h"

namespace ih {
namespace {

constexpr int kMaxTileBits = 14;
// Leaves 10 bits of the reference for Detour's salt, the least that dtNavMesh::init accepts.
constexpr int kRefBits = 22;  // tile and polygon bits of a 32-bit reference

std::unique_ptr<NavMesh> Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return nullptr;
}

bool Positive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

// Bits needed to number v things: 5 is rounded up to 8 and gives 3, while 0 and 1 both give 0.
int Bits(unsigned v) {
    return int(dtIlog2(dtNextPow2(std::max(1u, v))));
}

}  // namespace

std::unique_ptr<NavMesh> BakeNavMesh(const NavGeometry& g, const NavBuildSettings& s,
                                     std::string* error) {
    // Positive also refuses NaN and infinity, which would otherwise reach the integer conversions
    // below.
    if (!Positive(s.cellSize) || !Positive(s.cellHeight) || !Positive(s.agentHeight) ||
        !Positive(s.tileSize) || !std::isfinite(s.agentRadius) || s.agentRadius < 0 ||
        !std::isfinite(s.agentMaxClimb) || s.agentMaxClimb < 0 || !std::isfinite(s.agentMaxSlope) ||
        s.agentMaxSlope < 0 || s.agentMaxSlope > 90)
        return Fail(error, "bad navigation build settings");
    if (g.triangleCount() == 0) return Fail(error, "no geometry to bake");
    if (!g.HasWalkable()) return Fail(error, "geometry has no walkable triangles");

    // Bounds of the referenced vertices.
    glm::vec3 bmin(INFINITY), bmax(-INFINITY);
    for (uint32_t i : g.Indices()) {
        bmin = glm::min(bmin, g.Vertices()[i]);
        bmax = glm::max(bmax, g.Vertices()[i]);
    }
    bmax.y += s.agentHeight;  // room above the highest floor

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so voxel rounding never grants less
    // clearance or a higher step than asked. The defaults give 10 cells of height, 2 of climb and
    // 2 of radius.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = int(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The real tile width is a whole number of cells: 32 m at 0.3 m is 106.67, so 107 cells or
    // 32.1 m. tileWorld below uses this rounded width, not the setting.
    cfg.tileSize = std::max(1, int(std::lround(s.tileSize / s.cellSize)));
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcVcopy(cfg.bmin, &bmin.x);
    rcVcopy(cfg.bmax, &bmax.x);
    if (cfg.walkableHeight > 255 || cfg.walkableClimb > 255 || cfg.walkableRadius > 255)
        return Fail(error, "agent too large for the cell size");
    if (cfg.tileSize + 2 * cfg.borderSize > 4096)
        return Fail(error, "tiles too large for the cell size; use a smaller tileSize");
    if ((bmax.y - bmin.y) / s.cellHeight > 8000)
        return Fail(error, "geometry too tall for the cell height");

    const float tileWorld = cfg.tileSize * cfg.cs;
    // An area of 100 by 50 m with tiles of 32.1 m needs 4 by 2 tiles. The lower limit of 1 covers
    // geometry with no extent along an axis.
    const int tw = std::max(1, int(std::ceil((bmax.x - bmin.x) / tileWorld)));
    const int th = std::max(1, int(std::ceil((bmax.z - bmin.z) / tileWorld)));
    // Multiplied in 64 bits, since the product could overflow an int before it is refused. Past
    // this check tw * th fits easily.
    if (int64_t(tw) * th > (int64_t(1) << kMaxTileBits))
        return Fail(error, "too many tiles (" + std::to_string(int64_t(tw) * th) +
                               "); use a larger tileSize");

    // Recast area per triangle: walkable ones flat enough, obstacles never.
    const float walkableThr = std::cos(s.agentMaxSlope / 180.0f * std::numbers::pi_v<float>);
    std::vector<uint8_t> areas(g.triangleCount(), RC_NULL_AREA);
    for (size_t t = 0; t < areas.size(); ++t) {
        if (!g.Walkable()[t]) continue;
        const glm::vec3& a = g.Vertices()[g.Indices()[t * 3]];
        const glm::vec3& b = g.Vertices()[g.Indices()[t * 3 + 1]];
        const glm::vec3& c = g.Vertices()[g.Indices()[t * 3 + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // Compares the normal's upward share with the cosine of the slope limit, about 0.707 at 45
        // degrees. A triangle facing straight down gives -1 and stays unwalkable, as does one
        // without area. Unwalkable triangles are still handed to the tiles.
        if (len > 0.0f && n.y / len > walkableThr) areas[t] = RC_WALKABLE_AREA;
    }

    // Triangles and solids touching each tile, border included.
    const float border = cfg.borderSize * cfg.cs;
    // Widening by the border puts geometry near a seam into both tiles. With a border of 1.5 m and
    // tiles of 32.1 m, a triangle from 30 to 31 m reaches 32.5 m and lands in tiles 0 and 1. The
    // clamp keeps the border from running off the grid.
    auto tileRange = [&](const glm::vec3& lo, const glm::vec3& hi, int r[4]) {
        r[0] = std::clamp(int(std::floor((lo.x - border - bmin.x) / tileWorld)), 0, tw - 1);
        r[1] = std::clamp(int(std::floor((lo.z - border - bmin.z) / tileWorld)), 0, th - 1);
        r[2] = std::clamp(int(std::floor((hi.x + border - bmin.x) / tileWorld)), 0, tw - 1);
        r[3] = std::clamp(int(std::floor((hi.z + border - bmin.z) / tileWorld)), 0, th - 1);
    };
    std::vector<std::vector<uint32_t>> tileTris(size_t(tw) * th), tileSolids(size_t(tw) * th);
    for (uint32_t t = 0; t < g.triangleCount(); ++t) {
        glm::vec3 lo = g.Vertices()[g.Indices()[t * 3]], hi = lo;
        for (int c = 1; c < 3; ++c) {
            lo = glm::min(lo, g.Vertices()[g.Indices()[t * 3 + c]]);
            hi = glm::max(hi, g.Vertices()[g.Indices()[t * 3 + c]]);
        }
        int r[4];
        tileRange(lo, hi, r);
        for (int y = r[1]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[2]; ++x) tileTris[size_t(y) * tw + x].push_back(t);
    }
    // Solids are placed by the bounds of all their triangles together, so a tile may list a solid
    // without listing one of its triangles.
    for (uint32_t i = 0; i < g.Solids().size(); ++i) {
        const NavGeometry::Solid& solid = g.Solids()[i];
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (uint32_t t = solid.firstTriangle; t < solid.firstTriangle + solid.triangleCount; ++t)
            for (int c = 0; c < 3; ++c) {
                lo = glm::min(lo, g.Vertices()[g.Indices()[t * 3 + c]]);
                hi = glm::max(hi, g.Vertices()[g.Indices()[t * 3 + c]]);
            }
        int r[4];
        tileRange(lo, hi, r);
        for (int y = r[1]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[2]; ++x) tileSolids[size_t(y) * tw + x].push_back(i);
    }

    // Bake tiles: workers take the next tile index until none is left.
    const int tileCount = tw * th;
    std::vector<navbake::TileOutput> tiles(tileCount);
    std::atomic<int> next{0};
    auto work = [&] {
        // fetch_add gives each index to one worker, and each worker writes just its own tiles[i],
        // so no lock is needed. The geometry, areas and lists must not change while workers run.
        for (int i; (i = next.fetch_add(1)) < tileCount;) {
            if (tileTris[i].empty()) continue;
            navbake::TileInput in{&g, areas.data(), tileTris[i], tileSolids[i]};
            tiles[i] = navbake::BakeTile(cfg, s, i % tw, i / tw, in);
        }
    };
    int threads = s.threads > 0 ? s.threads : int(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which becomes 1 here; more workers than tiles would have
    // nothing to do.
    threads = std::clamp(threads, 1, tileCount);
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(threads);
        for (int i = 0; i < threads; ++i) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
    }

    // Assemble in tile order, so the mesh does not depend on which worker finished first.
    auto freeTiles = [&] {
        // Pointers are nulled when freed or handed to the mesh, so this frees just the data still
        // held here.
        for (navbake::TileOutput& t : tiles) dtFree(t.data), t.data = nullptr;
    };
    int usedTiles = 0, maxPolys = 0;
    for (int i = 0; i < tileCount; ++i) {
        // The lowest failing tile is reported, so the message does not depend on thread timing
        // either.
        if (!tiles[i].error.empty()) {
            const std::string why = "tile " + std::to_string(i % tw) + "," +
                                    std::to_string(i / tw) + ": " + tiles[i].error;
            freeTiles();
            return Fail(error, why);
        }
        if (tiles[i].data) ++usedTiles, maxPolys = std::max(maxPolys, tiles[i].polys);
    }
    if (usedTiles == 0) return Fail(error, "no walkable area left after baking");
    // 300 tiles need 9 bits and 5000 polygons 13, which just fits in 22; 600 tiles would need 10
    // and be refused.
    if (Bits(usedTiles) + Bits(maxPolys) > kRefBits) {
        freeTiles();
        return Fail(error, "too many polygons per tile; use a smaller tileSize");
    }

    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = usedTiles;
    params.maxPolys = maxPolys;
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        dtFreeNavMesh(mesh);
        freeTiles();
        return Fail(error, "navigation mesh could not be created");
    }
    for (navbake::TileOutput& t : tiles) {
        if (!t.data) continue;
        // DT_TILE_FREE_DATA makes the mesh free the data with the tile, but only once addTile
        // succeeds. After a failure the rejected tile is still in the list and is freed with the
        // rest.
        if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFreeNavMesh(mesh);
            freeTiles();
            return Fail(error, "a baked tile was rejected");
        }
        t.data = nullptr;  // owned by the mesh now
    }
    return NavMesh::Adopt(mesh, s, error);
}

}  // namespace ih
