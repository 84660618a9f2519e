/*
 * Bakes one tile of a navigation mesh with Recast and packs it for Detour. BakeTile voxelises the
 * listed triangles, filters the floors, blocks the insides of solids with BlockSolid, erodes by
 * the agent radius, and then goes from regions to contours to polygons. The order matters: each
 * stage reads the one before, and solids must be blocked before erosion so that agents keep their
 * radius from them too. A failed step returns an error text, while a tile with nothing walkable
 * returns neither data nor error.
 */
#include "engine/nav/nav_tile_bake.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ih::navbake {
namespace {

// Keeps Recast's last error instead of dropping it.
class Context : public rcContext {
public:
    // Passing false turns off both logging and timers in rcContext; only logging is turned on
    // again, because doLog needs it.
    Context() : rcContext(false) { enableLog(true); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // The text is copied by its length, and a later error replaces an earlier one.
        if (category == RC_LOG_ERROR) lastError.assign(msg, len);
    }
};

// One deleter serves all the Recast types: the pointer's type selects the overload, and so the
// matching free function.
struct Deleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Ptr = std::unique_ptr<T, Deleter>;

// The result is read as three floats, so x, y and z must lie next to each other in a vertex.
// Triangle 2, corner 1 uses index 7.
const float* Vertex(const NavGeometry& g, uint32_t triangle, int corner) {
    return &g.Vertices()[g.Indices()[triangle * 3 + corner]].x;
}

void SolidBounds(const NavGeometry& g, const NavGeometry::Solid& s, float* bmin, float* bmax) {
    // The box starts from the first corner, so a solid needs at least one triangle.
    for (int k = 0; k < 3; ++k) bmin[k] = bmax[k] = Vertex(g, s.firstTriangle, 0)[k];
    for (uint32_t t = s.firstTriangle; t < s.firstTriangle + s.triangleCount; ++t)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) {
                bmin[k] = std::min(bmin[k], Vertex(g, t, c)[k]);
                bmax[k] = std::max(bmax[k], Vertex(g, t, c)[k]);
            }
}

// Voxelises the solid on its own, then takes away every floor between its lowest and
// highest voxel in each column (the top too, unless the solid is walkable).
bool BlockSolid(Context& ctx, const NavGeometry& g, const NavGeometry::Solid& solid,
                rcCompactHeightfield& chf) {
    float smin[3], smax[3];
    SolidBounds(g, solid, smin, smax);
    const float cs = chf.cs;
    // The solid's cell range, one cell wider on each side and clamped to the tile. With cs 0.5 and
    // the tile starting at 0, an extent of 3.2 to 4.1 covers cells 6 to 8 and gives 5 to 9.
    const int x0 = std::max(0, int(std::floor((smin[0] - chf.bmin[0]) / cs)) - 1);
    const int z0 = std::max(0, int(std::floor((smin[2] - chf.bmin[2]) / cs)) - 1);
    const int x1 = std::min(chf.width - 1, int(std::floor((smax[0] - chf.bmin[0]) / cs)) + 1);
    const int z1 = std::min(chf.height - 1, int(std::floor((smax[2] - chf.bmin[2]) / cs)) + 1);
    // The solid lies outside this tile, so there is nothing to block.
    if (x0 > x1 || z0 > z1) return true;

    Ptr<rcHeightfield> hf(rcAllocHeightfield());
    const int w = x1 - x0 + 1, h = z1 - z0 + 1;
    // Starts on a cell edge of the tile and keeps its vertical origin, so columns line up and span
    // heights compare directly with the floors in chf.
    const float bmin[3] = {chf.bmin[0] + x0 * cs, chf.bmin[1], chf.bmin[2] + z0 * cs};
    const float bmax[3] = {bmin[0] + w * cs, chf.bmax[1], bmin[2] + h * cs};
    if (!hf || !rcCreateHeightfield(&ctx, *hf, w, h, bmin, bmax, cs, chf.ch)) return false;
    // Every triangle gets the same non-zero area whatever its slope, since only the span heights
    // are read below.
    for (uint32_t t = solid.firstTriangle; t < solid.firstTriangle + solid.triangleCount; ++t)
        if (!rcRasterizeTriangle(&ctx, Vertex(g, t, 0), Vertex(g, t, 1), Vertex(g, t, 2), 1, *hf,
                                 0))
            return false;

    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x) {
            const rcSpan* s = hf->spans[x + z * w];
            if (!s) continue;
            // Spans in a column are linked from low to high, so the first gives the bottom and the
            // last the top. Gaps between them count as inside.
            const int lo = int(s->smin) - 1;
            while (s->next) s = s->next;
            // A floor's y equals the smax of the span under it. For spans from 10 to 20, floors 9
            // to 19 go when the solid is walkable, which keeps its top at 20; otherwise 9 to 21
            // go.
            const int hi = solid.walkable ? int(s->smax) - 1 : int(s->smax) + 1;
            const rcCompactCell& cell = chf.cells[(x0 + x) + (z0 + z) * chf.width];
            for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i) {
                const int floor = chf.spans[i].y;
                if (floor >= lo && floor <= hi) chf.areas[i] = RC_NULL_AREA;
            }
        }
    return true;
}

}  // namespace

TileOutput BakeTile(const rcConfig& base, const NavBuildSettings& settings, int tx, int ty,
                    const TileInput& in) {
    TileOutput out;
    Context ctx;
    // Used only before the tile is packed, so data is still null when an error is returned.
    auto fail = [&](const char* step) {
        out.error =
            std::string(step) + " failed" + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
        return std::move(out);
    };
    const NavGeometry& g = *in.geometry;

    rcConfig cfg = base;
    // With tileSize 64, cs 0.25 and borderSize 5, a tile is 16 units wide with a border of 1.25.
    // From a grid origin of 0, tile 2 then covers 30.75 to 49.25, which is 74 cells.
    const float tileWorld = cfg.tileSize * cfg.cs;
    const float border = cfg.borderSize * cfg.cs;
    // The border brings in geometry of the neighbouring tiles, so filtering and erosion give
    // matching results at the shared edge. ty runs along z, and the height range stays that of the
    // grid.
    cfg.bmin[0] = base.bmin[0] + tx * tileWorld - border;
    cfg.bmin[2] = base.bmin[2] + ty * tileWorld - border;
    cfg.bmax[0] = base.bmin[0] + (tx + 1) * tileWorld + border;
    cfg.bmax[2] = base.bmin[2] + (ty + 1) * tileWorld + border;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    Ptr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return fail("heightfield");
    // t is a triangle number in the whole geometry, and areas is indexed by it, not by the
    // position in this list.
    for (uint32_t t : in.triangles)
        if (!rcRasterizeTriangle(&ctx, Vertex(g, t, 0), Vertex(g, t, 1), Vertex(g, t, 2),
                                 in.areas[t], *solid, cfg.walkableClimb))
            return fail("rasterization");

    // This filter can make spans walkable, while the next two only take walkability away, so it
    // goes first.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Ptr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact heightfield");
    solid.reset();
    // Only walkable spans are carried into the compact heightfield, so zero means an empty tile,
    // not an error.
    if (chf->spanCount == 0) return out;

    for (uint32_t s : in.solids)
        if (!BlockSolid(ctx, g, g.Solids()[s], *chf)) return fail("solid voxelisation");

    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
    // The region builder reads the distance field, which must therefore be built after the last
    // change to the areas.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions");

    Ptr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    if (cset->nconts == 0) return out;

    Ptr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("polygon mesh");
    if (pmesh->npolys == 0) return out;
    // The detail mesh samples heights from chf, so chf can be freed only afterwards.
    Ptr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh");
    chf.reset();
    cset.reset();

    // Detour indexes vertices with 16 bits and would refuse this tile too; checking here gives a
    // message that says what to change.
    if (pmesh->nverts >= 0xffff) {
        out.error = "tile has too many vertices; use a smaller tileSize";
        return out;
    }
    // Flag 1 marks walkable polygons. Others get 0, which no Detour query filter's include flags
    // can match.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the voxel counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // The polygon mesh's bounds no longer include the border, so they are those of the tile
    // itself.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.error = "packing the tile failed";
        return out;
    }
    out.polys = pmesh->npolys;
    return out;
}

}  // namespace ih::navbake
