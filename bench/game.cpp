// The ten levels of the gameplay scene and the loads of the scenes around them, on the
// shipped content.
// - BM_LevelFrame/N: one frame of level N in full fight. The session manager's stored index is
//   N, its scenario switches on 4 s in, then the player form of the level stands where it
//   fights (the robot before the guards, the soldiers and the mechs; the eagle over the fleet
//   and the convoy; the hover eagle among the rooftops' guns), every enemy is given the range
//   to reach it, and it cannot die, so the enemies keep firing for as long as it runs. Frames
//   are 1/60 s (five in six carry a 0.02 s physics step); every second the pooled bullets in
//   flight go back to the pool and the form's health is topped up, untimed.
// - BM_LoadScene/S: the gameplay scene (0; its navigation mesh read from
//   content/nav/GamePlayWithBike.navmesh) or the menu (1) instantiated into a fresh world and
//   its first frame run, the time a scene switch costs once the file is read.
// - BM_AutopilotRun: `ironhawk autopilot --levels 10` in-process from a fresh data folder, once:
//   the wall time, the simulated real time it played ("rt" of its last trace line), their ratio
//   and the process's peak resident memory (run it alone for that figure:
//   --benchmark_filter=BM_AutopilotRun).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "alloc_counter.h"
#include "app/autopilot/autopilot_command.h"
#include "enemies/enemy_gun.h"
#include "enemies/h_enemy.h"
#include "enemies/humanoid_ai.h"
#include "enemies/mech_enemy_ai.h"
#include "enemies/pool_man.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "engine/kits/minimap_marker.h"
#include "engine/kits/shooter_character.h"
#include "gameplay_world.h"
#include "missions/time_manager.h"
#include "player/jet_controller.h"
#include "player/player_manager.h"
#include "shell/local_game_manager.h"

namespace {

struct Level {
    const char* name;
    bool eagle;       // the session starts as the eagle (stored "Tu" = 1)
    ih::Vec3 stand;   // where the form in play fights
};

// Index by index, as the session manager lists them.
const Level kLevels[] = {
    {"HarbourBase", false, {0, 0, 48}},          // before the base's patrols and sentries
    {"Battleships", true, {-20, 30, -90}},       // over the fleet, the shore guns below
    {"Downtown", false, {0, 0, -28}},            // at the crossing's patrols and riflemen
    {"StreetGunmen", false, {0, 0, 0}},          // the soldiers come down the main road
    {"DealerCars", false, {0, 0, -34}},          // beside the cross road of the chase
    {"Checkpoints", false, {-5, 0, 0}},          // short of the first reach point, the clock running
    {"Witnesses", false, {0, 0, 0}},             // among the civilians to capture
    {"Convoy", true, {0, 20, -15}},              // above the cross road, the trucks' guns firing
    {"Mechs", false, {0, 0, -33}},               // within every mech's and gun's reach
    {"Rooftops", false, {-60, 20, 56}},          // the hover eagle among the roofs' guns
};

struct LevelGame : bench::GameplayWorld {
    const int index;
    ih::Entity* form = nullptr;

    explicit LevelGame(int n) : GameplayWorld(std::string("level") + std::to_string(n), kLevels[n].eagle), index(n) {
        ironhawk::LocalGameManager::instance->currentScene = n;  // read when the mission starts
        Frames(int(4.2 * 60));                                   // the scenario switches on 4 s in
        form = ironhawk::PlayerManager::CurrentPlayer();
        form->SetPosition(kLevels[n].stand);
        if (auto* jet = form->GetComponent<ironhawk::JetController>()) jet->maxHealth = 1e9f;
        if (auto* c = form->GetComponent<ih::ShooterCharacter>()) c->maxHealth = 1e9f;
        TopUp();
        if (auto* clock = ironhawk::TimeManager::instance.get()) clock->StartTime(1e6f);  // no time-up
        for (auto* g : world->FindObjectsOfType<ironhawk::EnemyGun>()) g->distanceToAttack = 1000;
        for (auto* g : world->FindObjectsOfType<ironhawk::HEnemy>())
            if (g->values) g->values->attackDistance = 1000;
        Frames(3 * 60);
    }
    void TopUp() {
        if (auto* jet = form->GetComponent<ironhawk::JetController>()) jet->currentHealh = jet->maxHealth;
        if (auto* c = form->GetComponent<ih::ShooterCharacter>()) c->currentHealth = c->maxHealth;
    }
    // Stands in for the bullet effect's own return to the pool.
    void ReturnBullets() {
        auto* pool = ironhawk::ScenePoolManagerForEnemies::Instance();
        if (!pool) return;
        for (auto* m : world->FindObjectsOfType<ironhawk::PoolMan>())
            if (m->entity()->activeSelf() && !m->GetComponent<ironhawk::HEnemy>()) pool->AdddBulletToArray(m->entity());
    }
};

void BM_LevelFrame(benchmark::State& state) {
    LevelGame game(int(state.range(0)));
    state.SetLabel(kLevels[state.range(0)].name);
    bench::SteadyFrames(state, game, g_allocations, [&] {
        game.ReturnBullets();
        game.TopUp();
    });
    // That it is the level's fight: the enemies in play (anything tagged "Enemy" that is active:
    // guards, soldiers, guns, ships, trucks, cars to chase, mechs) and those firing.
    const ih::Name enemyTag = ih::Name::Of("Enemy");
    int enemies = 0, firing = 0;
    for (ih::Entity* e : game.world->entities()) enemies += e->IsAlive() && e->activeInHierarchy() && e->CompareTag(enemyTag);
    for (auto* g : game.world->FindObjectsOfType<ironhawk::HEnemy>()) firing += g->isShooting;
    for (auto* s : game.world->FindObjectsOfType<ironhawk::HumanoidAi>()) firing += s->animatorStae == "shoot";
    for (auto* g : game.world->FindObjectsOfType<ironhawk::EnemyGun>()) firing += g->shootTrue;
    for (auto* m : game.world->FindObjectsOfType<ironhawk::MechEnemyAi>()) firing += !m->dead() && m->isShooting;
    int marked = 0;  // what the player's minimap shows: enemies, cars to chase, people, points
    for (auto* m : game.world->FindObjectsOfType<ih::MinimapMarker>()) marked += m->visible();
    state.counters["enemies"] = enemies;
    state.counters["onMinimap"] = marked;
    state.counters["firing"] = firing;
    state.counters["entities"] = double(game.world->entities().size());
    state.counters["completed"] = ironhawk::LocalGameManager::instance->currentScene != game.index;
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

const char* const kScenes[] = {"GamePlayWithBike", "MainMenu"};

void BM_LoadScene(benchmark::State& state) {
    const std::string scene = kScenes[state.range(0)];
    state.SetLabel(scene);
    for (auto _ : state) {
        // The run's systems and store are set up untimed; the scene and its first frame are timed.
        state.PauseTiming();
        auto game = std::make_unique<bench::GameplayWorld>("load", false, scene, false);
        state.ResumeTiming();
        game->Load();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AutopilotRun(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("ih-bench-autopilot-" + std::to_string(::getpid()));
    double wall = 0, played = 0;
    int status = -1;
    for (auto _ : state) {
        fs::remove_all(work);
        fs::create_directories(work / "data");
        ih::AutopilotArgs a;
        a.content = std::string(IH_SOURCE_DIR) + "/content";
        a.data = (work / "data").string();
        a.trace = (work / "trace.jsonl").string();
        const auto start = std::chrono::steady_clock::now();
        status = ih::AutopilotCommand(a);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::ifstream in(a.trace);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        played = last.empty() ? 0 : nlohmann::json::parse(last).value("rt", 0.0);
    }
    fs::remove_all(work);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["exit"] = status;
    state.counters["playedSeconds"] = played;
    state.counters["timesRealTime"] = wall > 0 ? played / wall : 0;
    state.counters["peakMB"] = double(ru.ru_maxrss) / 1024;
}
BENCHMARK(BM_AutopilotRun)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
