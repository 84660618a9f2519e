// One frame of the gameplay scene with the eagle flying a wide circle over the city at half
// throttle and 20 of its rockets in flight (each casting the line it covers every physics
// step), against the same session with the eagle and its controls switched off. The
// enemy-base scenario runs in both; the eagle stays out of the guards' range.
// BM_HoverFrame: one frame of the landing scene with the hover eagle hanging in the air and
// turning on both sticks (its panel's commands, forces, tilt and the two roof rays every physics step).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "alloc_counter.h"
#include "engine/kits/joystick_axes.h"
#include "engine/kits/launcher_projectile.h"
#include "gameplay_world.h"
#include "engine/physics/rigidbody.h"
#include "player/jet_controller.h"
#include "player/player_manager.h"

namespace {

constexpr int kProjectiles = 20;

// Rockets launched straight up from above the city: nothing in their way, so they stay.
void LaunchRockets(bench::GameplayWorld& game, ih::Entity* eagle) {
    const ih::Template* rocket = game.lib.FindTemplate("player/EagleRocket");
    for (int i = 0; i < kProjectiles; ++i) {
        const ih::Vec3 at(-40.0f + 4.0f * float(i), 60, 0);
        ih::Entity* p = game.world->Instantiate(*rocket, at, ih::EulerToQuat({-90, 0, 0}));
        auto* lp = p->GetComponent<ih::LauncherProjectile>();
        lp->speed = 0.5f;
        lp->lifetime = 1e9f;
        lp->owner = eagle;
    }
}

void BM_EagleFrame(benchmark::State& state) {
    const bool flying = state.range(0) != 0;
    bench::GameplayWorld game("flight", true);
    auto* pm = ironhawk::PlayerManager::instance.get();
    ih::Entity* eagle = pm->car.get();
    if (flying) {
        eagle->GetComponent<ironhawk::JetController>()->sld->SetValue(0.5f);
        ih::joystick::SetAxis(*game.world, "Horizontal", 0.2f);
        LaunchRockets(game, eagle);
    } else {
        pm->EnableActiveController(false);
    }
    game.Frames(60 * 10);  // past the scenario's start: steady play
    bench::SteadyFrames(state, game, g_allocations);
    if (flying) {
        state.counters["projectiles"] = double(game.world->FindObjectsOfType<ih::LauncherProjectile>().size());
        state.counters["height"] = eagle->position().y;
    }
}
BENCHMARK(BM_EagleFrame)->ArgName("eagle")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HoverFrame(benchmark::State& state) {
    bench::GameplayWorld game("hover", false, "EagleLanding");
    ih::Entity* eagle = game.world->Find("HoverEagle");
    auto* body = eagle->GetComponent<ih::Rigidbody>();
    ih::joystick::SetAxis(*game.world, "V1", 1);
    game.Frames(60 * 2);  // off the street
    ih::joystick::SetAxis(*game.world, "V1", 0.7f);
    ih::joystick::SetAxis(*game.world, "Vertical", 0.6f);
    ih::joystick::SetAxis(*game.world, "Horizontal", 0.7f);
    const ih::Vec3 start(0, 12, -10);
    const long before = g_allocations.load();
    int64_t frames = 0;
    float highest = 0;
    for (auto _ : state) {
        // Every 5 s it is put back over the street, so it never leaves the scene's ground.
        if (frames % 300 == 0) {
            state.PauseTiming();
            eagle->SetPosition(start);
            body->SetVelocity(ih::Vec3(0.0f));
            state.ResumeTiming();
        }
        game.world->RunFrame(1 / 60.f);
        highest = std::max(highest, eagle->position().y);
        ++frames;
    }
    state.counters["allocs/frame"] = double(g_allocations.load() - before) / double(frames);
    state.counters["highest"] = highest;
}
BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
