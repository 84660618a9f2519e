// bench-deps: ih_game
// One frame of the gameplay scene (the shipped content: city, navigation mesh, panels, session
// manager, enemy-base scenario) with N pooled guards patrolling three-point routes on the mesh
// and checking every 1.5 s, the physics step and the crowd update included. The player stands
// out of their range. Frames are 1/60 s, so five frames in six carry a 0.02 s physics step.
#include "shell/all_types.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "alloc_counter.h"
#include "enemies/h_enemy.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/content.h"
#include "engine/input/input.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/trace.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video.h"
#include "missions/scene_pool_manager_for_enemies.h"

namespace {

namespace fs = std::filesystem;

void RegisterTypes() { ironhawk::RegisterAllTypes(); }

struct Game {
    fs::path data = fs::temp_directory_path() / ("ih_bench_scenario_" + std::to_string(::getpid()));
    ih::ContentLibrary lib;
    std::unique_ptr<ih::World> world;

    explicit Game(int guards) {
        RegisterTypes();
        ih::InstallLog("warning");
        std::vector<std::string> errors;
        const fs::path content = fs::path(IH_SOURCE_DIR) / "content";
        lib.Load(content, errors);
        fs::remove_all(data);
        fs::create_directories(data);
        ih::RunStatics::ResetAll();
        world = std::make_unique<ih::World>(1);
        world->MakeCurrent();
        std::string err;
        world->AddSystem<ih::Input>();
        world->AddSystem<ih::UiSystem>();
        world->AddSystem<ih::Prefs>(ih::Store::Open(data / "prefs.sqlite", &err));
        ih::InstallPhysics(*world);
        ih::InstallNav(*world, content);
        ih::InstallAnimation(*world);
        ih::InstallAudio(*world);
        ih::InstallVideo(*world, &lib);
        const auto doc = ih::ReadJsonFile(content / "scenes/GamePlayWithBike.json", errors, "scene");
        if (!errors.empty() || !ih::InstantiateScene(*world, lib, doc, "scenes/GamePlayWithBike.json", errors)) {
            for (auto& e : errors) fprintf(stderr, "%s\n", e.c_str());
            std::abort();
        }
        world->RunFrame(1 / 60.f);  // bakes the mesh
        // A 10 x 10 grid, 5 m apart, south of the crossroad and clear of the buildings.
        auto* pool = ironhawk::ScenePoolManagerForEnemies::Instance();
        for (int i = 0; i < guards; ++i) {
            const ih::Vec3 at(-65.0f + 5.0f * float(i % 10), 0, -75.0f + 5.0f * float((i / 10) % 10));
            ih::Entity* e = pool->InstantaiateEnemies();
            e->SetPosition(at);
            auto* g = e->GetComponent<ironhawk::HEnemy>();
            g->aiType = ironhawk::AIType::patrol;
            for (ih::Vec3 d : {ih::Vec3(0), ih::Vec3(3, 0, 0), ih::Vec3(3, 0, 3)}) {
                ih::Entity* wp = world->CreateEntity("Waypoint");
                wp->SetPosition(at + d);
                g->SetPatrolPoints(wp);
            }
            e->SetActive(true);
        }
        // Past the scenario's start and every guard's first checks: steady play.
        for (int i = 0; i < 60 * 10; ++i) world->RunFrame(1 / 60.f);
    }
    ~Game() {
        world.reset();
        fs::remove_all(data);
    }
};

void BM_GuardsFrame(benchmark::State& state) {
    Game game(int(state.range(0)));
    const long before = g_allocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        game.world->RunFrame(1 / 60.f);
        ++frames;
    }
    state.counters["allocs/frame"] = double(g_allocations.load() - before) / double(frames);
    // That they really patrol: guards walking to a waypoint, and their agents in the crowd.
    int walking = 0, agents = 0;
    for (auto* g : game.world->FindObjectsOfType<ironhawk::HEnemy>()) {
        walking += g->isWayTarget;
        agents += g->locomotion.agent && g->locomotion.agent->isOnNavMesh();
    }
    state.counters["walking"] = walking;
    state.counters["onMesh"] = agents;
}
BENCHMARK(BM_GuardsFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
