// bench-deps: ih_nav
// Navigation: baking a 200 m city, paths, point sampling and crowds, with the bare
// DetourCrowd update beside ours for the ratio, and the same crowd as agents on entities.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh_settings.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/nav_types_register.h"

namespace {

using namespace ih;

// Times navigation over one generated city: baking its mesh, finding a path across it, snapping
// points to it and moving crowds. The geometry, the mesh and the list of reachable points are
// function-local statics, built on first use and then shared by the benchmarks that need them. The
// three crowd benchmarks pick starts and destinations by the same index rules, warm up for the
// same number of frames and report the same moving and retarget counters, so their times can be
// set side by side.
constexpr float kHalf = 100.0f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmup = 600;  // frames before timing: every agent has its path by then
// Opposite corners, 3 m in from the edges of the ground; CityGeometry keeps buildings away from
// them.
const glm::vec3 kCornerA(-97, 0, -97), kCornerB(97, 0, 97);

// 200 x 200 m of ground and 100 buildings (4-12 m wide, 5-40 m tall) with streets between.
const NavGeometry& CityGeometry() {
    static const NavGeometry g = [] {
        NavGeometry g;
        const glm::vec3 v[] = {
            {-kHalf, 0, -kHalf}, {-kHalf, 0, kHalf}, {kHalf, 0, kHalf}, {kHalf, 0, -kHalf}};
        // Both triangles are wound so that their normals point up (+y).
        const uint32_t i[] = {0, 1, 2, 0, 2, 3};
        g.AddTriangles(v, i, true);
        std::mt19937 rng(20240611);
        auto uniform = [&](float lo, float hi) {
            // Scales a 32-bit draw to a fraction of the range: a draw of 2147483648 is 0.5, so
            // uniform(4, 12) gives 8. The standard fixes mt19937's sequence but not the output of
            // its distributions, so scaling by hand avoids a layout that depends on the library.
            return lo + (hi - lo) * float(rng() / 4294967296.0);
        };
        std::vector<glm::vec4> placed;  // min x, min z, max x, max z
        // Rejected candidates are simply redrawn, so the loop ends only once 100 buildings fit. A
        // higher count or wider gaps could leave no room and keep it running forever.
        while (placed.size() < 100) {
            const float w = uniform(4, 12), d = uniform(4, 12), h = uniform(5, 40);
            // The centre's range shrinks by half the width, so the whole footprint stays on the
            // ground: a 12 m wide building has x between -94 and 94.
            const float x = uniform(-kHalf + w / 2, kHalf - w / 2);
            const float z = uniform(-kHalf + d / 2, kHalf - d / 2);
            const glm::vec4 box(x - w / 2, z - d / 2, x + w / 2, z + d / 2);
            // Turns down a centre within 10 m of a corner point on both axes: (90, 90) is out,
            // (90, 50) may stay. Half a building is at most 6 m, so at least 4 m remain clear
            // around each corner.
            bool free = std::abs(std::abs(x) - 97) > 10 || std::abs(std::abs(z) - 97) > 10;
            // Two buildings clash when they come closer than 2 m on both axes. If one ends at x =
            // 10, a neighbour level with it in z may start at 12 but not at 11.5.
            for (const glm::vec4& o : placed)
                if (box.x < o.z + 2 && o.x < box.z + 2 && box.y < o.w + 2 && o.y < box.w + 2)
                    free = false;
            if (!free) continue;
            placed.push_back(box);
            // Centre and half sizes; raising the centre by h / 2 puts the base on the ground at y
            // = 0.
            g.AddBox({x, h / 2, z}, {w / 2, h / 2, d / 2}, glm::quat(1, 0, 0, 0), true);
        }
        return g;
    }();
    return g;
}

NavMesh& CityMesh() {
    static std::unique_ptr<NavMesh> mesh = [] {
        std::string error;
        auto m = BakeNavMesh(CityGeometry(), NavBuildSettings{}, &error);
        // The callers take a reference and cannot go on without a mesh, so a failed bake ends the
        // program.
        if (!m) std::abort();
        return m;
    }();
    return *mesh;
}

// Ground points reachable from the corner, for agents to start at and walk to.
const std::vector<glm::vec3>& Targets() {
    static const std::vector<glm::vec3> targets = [] {
        std::vector<glm::vec3> t;
        std::mt19937 rng(7);
        while (t.size() < 2048) {
            // Whole centimetres from -95.00 to 94.99: a draw of 12345 becomes 28.45.
            const glm::vec3 p(float(rng() % 19000) / 100.0f - 95.0f, 0,
                              float(rng() % 19000) / 100.0f - 95.0f);
            const auto on = CityMesh().SamplePosition(p, 0.5f);
            // Keeps the point snapped to the mesh, not the one drawn. The 0.5 m search drops
            // points well inside buildings, and the path query from the corner drops those on
            // cut-off pieces of mesh.
            if (on && CityMesh().PathLength(kCornerA, *on)) t.push_back(*on);
        }
        return t;
    }();
    return targets;
}

void BM_BakeCity(benchmark::State& state) {
    NavBuildSettings s;
    s.threads = int(state.range(0));
    s.tileSize = float(state.range(1));
    int tiles = 0, polys = 0;
    for (auto _ : state) {
        std::string error;
        auto mesh = BakeNavMesh(CityGeometry(), s, &error);
        if (!mesh) {
            // Returning from inside the timed loop is allowed only after SkipWithError.
            state.SkipWithError(error.c_str());
            return;
        }
        tiles = mesh->tileCount();
        polys = mesh->polyCount();
    }
    state.counters["tiles"] = tiles;
    state.counters["polys"] = polys;
}
// threads 0 = all cores; tile 256 = the whole city as one tile.
BENCHMARK(BM_BakeCity)
    ->ArgNames({"threads", "tile"})
    ->Args({0, 32})
    ->Args({2, 32})
    ->Args({1, 32})
    ->Args({1, 256})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FindPath(benchmark::State& state) {
    NavMesh& mesh = CityMesh();
    std::vector<glm::vec3> path;
    bool partial = true;
    // An untimed trial first: a partial path would stop short of the far corner and time a
    // different search.
    if (!mesh.FindPath(kCornerA, kCornerB, path, &partial) || partial) {
        state.SkipWithError("no path between the corners");
        return;
    }
    for (auto _ : state) {
        mesh.FindPath(kCornerA, kCornerB, path, &partial);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["corners"] = double(path.size());
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
    NavMesh& mesh = CityMesh();
    std::vector<glm::vec3> points(1024);
    std::mt19937 rng(3);
    // Spread over the whole ground at heights from 0 to 2.99 m; some land inside buildings, so
    // misses are part of the measurement.
    for (glm::vec3& p : points)
        p = glm::vec3(float(rng() % 20000) / 100.0f - kHalf, float(rng() % 300) / 100.0f,
                      float(rng() % 20000) / 100.0f - kHalf);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        // The mask wraps the index (1024 becomes 0) and works only because the number of points is
        // a power of two; change both together.
        const auto hit = mesh.SamplePosition(points[i++ & 1023], 2.0f);
        found += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_SamplePosition);

// What a game does each frame: update, copy position and heading out for the entities,
// send agents that arrived somewhere else.
struct Pose {
    glm::vec3 position;
    float heading;
};

void BM_CrowdUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<glm::vec3>& targets = Targets();
    std::string error;
    auto crowd = NavCrowd::Create(CityMesh(), NavCrowdSettings{}, &error);
    NavAgentParams params;
    // Matches the 1 m arrival distance that the other two crowd benchmarks use.
    params.stoppingDistance = 1.0f;
    std::vector<NavAgentId> ids;
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        // 7 shares no factor with the 2048 targets, so up to 2048 agents get different starts:
        // agent 300 takes 2100 % 2048 = 52. Destinations are handed out in order by next, which
        // every later retarget also advances.
        ids.push_back(crowd->Add(targets[(i * 7) % targets.size()], params));
        crowd->SetDestination(ids.back(), targets[next++ % targets.size()]);
    }
    std::vector<Pose> out(n);
    auto frame = [&] {
        crowd->Update(kDt);
        for (int i = 0; i < n; ++i) {
            const glm::vec3 v = crowd->Velocity(ids[i]);
            // Heading in radians from +z towards +x: a velocity of (1, 0, 0) gives about 1.57.
            out[i] = {crowd->Position(ids[i]), std::atan2(v.x, v.z)};
            if (crowd->Arrived(ids[i]))
                crowd->SetDestination(ids[i], targets[next++ % targets.size()]);
        }
        benchmark::DoNotOptimize(out.data());
    };
    for (int i = 0; i < kWarmup; ++i) frame();  // paths planned, agents under way
    // Taken after the warm-up, so only retargets made in timed frames are reported.
    const size_t before = next;
    for (auto _ : state) frame();
    state.counters["retargets/frame"] = double(next - before) / double(state.iterations());
    int moving = 0;
    // Counts agents faster than 0.5 m/s after the last frame; 180 of 200 would report 0.9. A low
    // share means the timed crowd was mostly standing still.
    for (NavAgentId id : ids) moving += glm::length(crowd->Velocity(id)) > 0.5f;
    state.counters["moving"] = double(moving) / n;
}
BENCHMARK(BM_CrowdUpdate)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same crowd as NavMeshAgents on entities of a world: each frame is the world's frame, whose
// nav update moves the crowd and writes every entity's position and heading. The mesh is the
// city's, loaded from a file as a scene's bakedFile.
void BM_AgentsUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<glm::vec3>& targets = Targets();
    RegisterNavTypes();
    // The process id keeps two runs at the same time from overwriting each other's mesh file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("ih_bench_city_" + std::to_string(getpid()) + ".navmesh");
    std::string error;
    if (!CityMesh().Save(file.string(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    World world;
    NavSystem* nav = InstallNav(world);
    world.CreateEntity("Settings")->AddComponent<NavMeshSettings>()->bakedFile = file.string();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        Entity* e = world.CreateEntity("Agent");
        e->SetPosition(targets[(i * 7) % targets.size()]);
        NavMeshAgent* a = e->AddComponent<NavMeshAgent>();
        a->stoppingDistance = 1.0f;
        agents.push_back(a);
    }
    const bool loaded = nav->mesh() != nullptr;  // reads the file and takes the agents in
    // Deleted only after mesh() has read it, and before the check below, so a skipped run leaves
    // no file behind.
    std::filesystem::remove(file);
    if (!loaded || nav->crowd() == nullptr) {
        state.SkipWithError("no mesh for the agents");
        return;
    }
    size_t next = 0;
    // Destinations wait until the crowd exists and has taken the agents in.
    for (NavMeshAgent* a : agents) a->SetDestination(targets[next++ % targets.size()]);
    NavCrowd& crowd = *nav->crowd();
    auto frame = [&] {
        world.RunFrame(kDt);
        for (NavMeshAgent* a : agents)
            if (crowd.Arrived(a->id())) a->SetDestination(targets[next++ % targets.size()]);
    };
    for (int i = 0; i < kWarmup; ++i) frame();
    const size_t before = next;
    for (auto _ : state) frame();
    state.counters["retargets/frame"] = double(next - before) / double(state.iterations());
    int moving = 0;
    float gap = 0;  // entity against crowd position: the entities did follow
    for (NavMeshAgent* a : agents) {
        moving += glm::length(a->velocity()) > 0.5f;
        gap = std::max(gap, glm::distance(a->entity()->position(), crowd.Position(a->id())));
    }
    state.counters["moving"] = double(moving) / n;
    state.counters["entity_gap_m"] = gap;
    state.counters["in_crowd"] = double(std::count_if(
        agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->isOnNavMesh(); }));
}
BENCHMARK(BM_AgentsUpdate)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same crowd driven through DetourCrowd directly, with the agent settings NavCrowd uses.
void BM_BareCrowdUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<glm::vec3>& targets = Targets();
    dtCrowd* crowd = dtAllocCrowd();
    // Room for 1024 agents of up to 1 m radius. Detour's addAgent returns -1 once the slots are
    // full, so a larger benchmark argument needs a larger number here.
    crowd->init(1024, 1.0f, CityMesh().Detour());
    // Detour hands out its parameters read-only, so they are copied, changed and set back. Slot 0
    // is the one the agents use, since their zeroed params leave obstacleAvoidanceType at 0.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(CityMesh().Detour(), 2048);
    dtQueryFilter filter;
    // Half sizes: the search reaches 8 m from the point along each axis.
    const float extents[3] = {8, 8, 8};
    auto target = [&](int idx, const glm::vec3& p) {
        dtPolyRef ref = 0;
        float nearest[3];
        // Passing &p.x as a float array relies on glm::vec3 holding x, y and z side by side. The
        // move request needs the polygon found here as well as the point.
        query->findNearestPoly(&p.x, extents, &filter, &ref, nearest);
        crowd->requestMoveTarget(idx, ref, nearest);
    };
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    // With a radius of 0.5 this is 6 m for neighbours, and the next line gives 15 m for path
    // shortcuts.
    params.collisionQueryRange = params.radius * 12;
    params.pathOptimizationRange = params.radius * 30;
    // Has an effect only together with DT_CROWD_SEPARATION in the flags below.
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        const glm::vec3& p = targets[(i * 7) % targets.size()];
        target(crowd->addAgent(&p.x, &params), targets[next++ % targets.size()]);
    }
    std::vector<Pose> out(n);
    auto frame = [&] {
        crowd->update(kDt, nullptr);
        for (int i = 0; i < n; ++i) {
            // Agents are never removed, so slots 0 to n - 1 are the ones filled during setup.
            const dtCrowdAgent* ag = crowd->getAgent(i);
            out[i] = {glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]),
                      std::atan2(ag->vel[0], ag->vel[2])};
            // Detour has no arrival query, so it is worked out from the corners ahead. The last
            // corner is the destination only when flagged as the path's end; otherwise the path
            // goes on beyond it. With no corners, last is -1 and the agent is passed over.
            const int last = ag->ncorners - 1;
            if (last >= 0 && (ag->cornerFlags[last] & DT_STRAIGHTPATH_END) &&
                dtVdist(ag->npos, &ag->cornerVerts[last * 3]) < 1.0f)
                target(i, targets[next++ % targets.size()]);
        }
        benchmark::DoNotOptimize(out.data());
    };
    for (int i = 0; i < kWarmup; ++i) frame();
    const size_t before = next;
    for (auto _ : state) frame();
    state.counters["retargets/frame"] = double(next - before) / double(state.iterations());
    int moving = 0;
    for (int i = 0; i < n; ++i) moving += dtVlen(crowd->getAgent(i)->vel) > 0.5f;
    state.counters["moving"] = double(moving) / n;
    // Objects from Detour's dtAlloc functions have no owner and must go back through the matching
    // dtFree calls.
    dtFreeNavMeshQuery(query);
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_BareCrowdUpdate)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
