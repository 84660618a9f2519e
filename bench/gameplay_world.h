#pragma once
// The shipped gameplay scene running headless for the benchmarks: the content, a store in a
// temporary folder, every system a run has, and the scene loaded with its first frame played.
// `tutorialDone` stores "Tu" = 1 first, so the session starts as the eagle; `scene` names
// another scene of the content (the landing scene); `load` false leaves the scene to Load().
#include "app/all_types.h"
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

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

namespace bench {

namespace fs = std::filesystem;

struct GameplayWorld {
    fs::path data;
    ih::ContentLibrary lib;
    std::unique_ptr<ih::World> world;
    std::string scene_;

    explicit GameplayWorld(const std::string& name, bool tutorialDone = false,
                           const std::string& scene = "GamePlayWithBike", bool load = true)
        : scene_(scene) {
        static int n = 0;
        data = fs::temp_directory_path() / ("ih_bench_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        ironhawk::RegisterAllTypes();
        ih::InstallLog("warning");
        std::vector<std::string> errors;
        const fs::path content = fs::path(IH_SOURCE_DIR) / "content";
        lib.Load(content, errors);
        for (auto& e : errors) fprintf(stderr, "%s\n", e.c_str());
        if (!errors.empty()) std::abort();
        fs::remove_all(data);
        fs::create_directories(data);
        ih::RunStatics::ResetAll();
        world = std::make_unique<ih::World>(1);
        world->MakeCurrent();
        std::string err;
        world->AddSystem<ih::Input>();
        world->AddSystem<ih::UiSystem>();
        auto* prefs = world->AddSystem<ih::Prefs>(ih::Store::Open(data / "prefs.sqlite", &err));
        if (tutorialDone) prefs->SetInt("Tu", 1);
        ih::InstallPhysics(*world);
        ih::InstallNav(*world, content);
        ih::InstallAnimation(*world);
        ih::InstallAudio(*world);
        ih::InstallVideo(*world, &lib);
        if (load) Load();
    }
    // Reads the scene file, creates its objects and runs the first frame (the navigation mesh
    // is made then: read from the scene's baked file, or baked).
    void Load() {
        std::vector<std::string> errors;
        const fs::path file = fs::path(IH_SOURCE_DIR) / "content" / "scenes" / (scene_ + ".json");
        const auto doc = ih::ReadJsonFile(file, errors, "scene");
        if (!errors.empty() || !ih::InstantiateScene(*world, lib, doc, "scenes/" + scene_ + ".json", errors)) {
            for (auto& e : errors) fprintf(stderr, "%s\n", e.c_str());
            std::abort();
        }
        world->RunFrame(1 / 60.f);
    }
    ~GameplayWorld() {
        world.reset();
        fs::remove_all(data);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(1 / 60.f);
    }
};

// The timed frames, with the heap allocations they made per frame (read from the program's
// allocation counter) as a counter.
// Frames at 1/60 s; every 60 frames `housekeeping` runs outside the timing (bullets handed back,
// enemies topped up), so the figure is the steady fight's own.
template <class Housekeeping>
void SteadyFrames(benchmark::State& state, GameplayWorld& game, const std::atomic<long>& allocations,
                  Housekeeping housekeeping) {
    const long before = allocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        game.world->RunFrame(1 / 60.f);
        if (++frames % 60 == 0) {
            state.PauseTiming();
            housekeeping();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] = double(allocations.load() - before) / double(frames);
}

inline void SteadyFrames(benchmark::State& state, GameplayWorld& game, const std::atomic<long>& allocations) {
    SteadyFrames(state, game, allocations, [] {});
}

}  // namespace bench
