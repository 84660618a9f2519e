// bench-deps: ih_app
// One frame of the gameplay scene (the shipped content: city, navigation mesh, panels, session
// manager, scenarios), the physics step and the crowd update included. Frames are 1/60 s, so
// five frames in six carry a 0.02 s physics step.
// - BM_GuardsFrame: N pooled guards patrolling three-point routes on the mesh and checking
//   every 1.5 s; the player stands out of their range.
// - BM_BattleshipFrame: the battleship scenario in full fight: its 4 ships (each with two
//   turrets and a deck gun), 8 shore guns and 10 shore guards all firing at the eagle.
// - BM_SoldiersFrame: N foot soldiers of the mission stages' template in rings around the
//   robot, approaching, firing and running to random points of the mesh now and then; the
//   robot cannot die.
// - BM_CityLifeFrame: the city's life at scale: 200 civilians walking the scene's loops, 20
//   armed city people on their beats and 30 AI cars on the car loop, the player out of range.
#include <benchmark/benchmark.h>

#include <cmath>

#include "alloc_counter.h"
#include "enemies/boat_script.h"
#include "enemies/enemy_gun.h"
#include "enemies/h_enemy.h"
#include "enemies/humanoid_ai.h"
#include "enemies/pool_man.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "enemies/npc_humanoid.h"
#include "engine/kits/car_ai.h"
#include "engine/kits/shooter_character.h"
#include "gameplay_world.h"
#include "missions/city_walker.h"
#include "player/jet_controller.h"
#include "shell/local_game_manager.h"

namespace {

void Run(bench::GameplayWorld& game, float seconds) { game.Frames(int(seconds * 60)); }


struct GuardsGame : bench::GameplayWorld {
    explicit GuardsGame(int guards) : GameplayWorld("scenario") {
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
        Run(*this, 10);
    }
};

void BM_GuardsFrame(benchmark::State& state) {
    GuardsGame game(int(state.range(0)));
    bench::SteadyFrames(state, game, g_allocations);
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

// The eagle over the shore with the battleship scenario running; every gun and guard is given
// the range to reach it, and the eagle cannot die, so all of them fire for as long as it runs.
struct BattleshipGame : bench::GameplayWorld {
    BattleshipGame() : GameplayWorld("battleship", true) {
        ironhawk::LocalGameManager::instance->currentScene = 1;  // read when the mission starts
        Run(*this, 4.2);  // the scenario switches on 4 s in
        ih::Entity* eagle = world->Find("Eagle");
        auto* jet = eagle->GetComponent<ironhawk::JetController>();
        jet->maxHealth = jet->currentHealh = 1e6f;
        eagle->SetPosition({-20, 30, -90});
        for (auto* g : world->FindObjectsOfType<ironhawk::EnemyGun>()) g->distanceToAttack = 1000;
        for (auto* g : world->FindObjectsOfType<ironhawk::HEnemy>())
            if (g->values) g->values->attackDistance = 1000;
        Run(*this, 3);
    }
    // Stands in for the bullet effect's own return to the pool.
    void ReturnBullets() {
        auto* pool = ironhawk::ScenePoolManagerForEnemies::Instance();
        for (auto* m : world->FindObjectsOfType<ironhawk::PoolMan>())
            if (m->entity()->activeSelf() && !m->GetComponent<ironhawk::HEnemy>())
                pool->AdddBulletToArray(m->entity());
    }
};

void BM_BattleshipFrame(benchmark::State& state) {
    BattleshipGame game;
    auto* jet = game.world->Find("Eagle")->GetComponent<ironhawk::JetController>();
    const float healthBefore = jet->currentHealh;
    bench::SteadyFrames(state, game, g_allocations, [&] { game.ReturnBullets(); });
    // That it really is a full fight.
    int ships = 0, guns = 0, engaged = 0, guards = 0;
    for (auto* b : game.world->FindObjectsOfType<ironhawk::BoatScript>()) ships += !b->isDead;
    for (auto* g : game.world->FindObjectsOfType<ironhawk::EnemyGun>()) {
        ++guns;
        engaged += g->shootTrue;
    }
    for (auto* g : game.world->FindObjectsOfType<ironhawk::HEnemy>()) guards += g->isShooting;
    state.counters["ships"] = ships;
    state.counters["guns"] = guns;
    state.counters["engaged"] = engaged;
    state.counters["guardsFiring"] = guards;
    state.counters["hits/s"] = double(healthBefore - jet->currentHealh) / 2 / (double(state.iterations()) / 60);
}
BENCHMARK(BM_BattleshipFrame)->Unit(benchmark::kMicrosecond);

// The robot on the open ground south of the crossroad, soldiers 12 to 30 m around it.
struct SoldiersGame : bench::GameplayWorld {
    explicit SoldiersGame(int soldiers) : GameplayWorld("soldiers") {
        ih::Entity* robot = world->Find("Robot");
        robot->SetPosition({-45, 0, -50});
        auto* character = robot->GetComponent<ih::ShooterCharacter>();
        character->maxHealth = character->currentHealth = 1e9f;
        const ih::Template* soldier = lib.FindTemplate("missions/Soldier");
        for (int i = 0; i < soldiers; ++i) {
            const float angle = float(i) * 2.39996f;  // golden angle: spread evenly
            const float r = 12.0f + 18.0f * float(i % 10) / 9.0f;
            const ih::Vec3 at = robot->position() + ih::Vec3(std::sin(angle) * r, 0, std::cos(angle) * r);
            ih::Entity* e = world->Instantiate(*soldier, at, ih::Quat(1, 0, 0, 0));
            e->GetComponent<ironhawk::HumanoidAi>()->isGetTarget = true;  // they reposition too
            e->SetActive(true);
        }
        Run(*this, 10);
    }
};

void BM_SoldiersFrame(benchmark::State& state) {
    SoldiersGame game(int(state.range(0)));
    const long before = g_allocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        game.world->RunFrame(1 / 60.f);
        ++frames;
    }
    state.counters["allocs/frame"] = double(g_allocations.load() - before) / double(frames);
    // That they really fight.
    int shooting = 0, walking = 0, agents = 0, repositioning = 0;
    for (auto* s : game.world->FindObjectsOfType<ironhawk::HumanoidAi>()) {
        shooting += s->animatorStae == "shoot";
        repositioning += s->hasNewTarget;
        walking += s->animatorStae == "walk";
        agents += s->agent && s->agent->isOnNavMesh();
    }
    state.counters["shooting"] = shooting;
    state.counters["walking"] = walking;
    state.counters["onMesh"] = agents;
    state.counters["repositioning"] = repositioning;
}
BENCHMARK(BM_SoldiersFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

// Copies of the scene's own walkers, gunmen and cars (at root, so no proximity switch takes the
// cars away), spread along their routes.
struct CityGame : bench::GameplayWorld {
    CityGame(int civilians, int gunmen, int cars) : GameplayWorld("city") {
        std::vector<ih::Entity*> walkers, npcs;
        for (auto* w : world->FindObjectsOfType<ironhawk::CityWalker>()) walkers.push_back(w->entity());
        for (auto* n : world->FindObjectsOfType<ironhawk::NPC::NPCHumanoid>()) npcs.push_back(n->entity());
        ih::Entity* car = nullptr;  // under the proximity switch, which is off this far away
        for (ih::Entity* e : world->entities())
            if (e->Path() == "CityLife/CarRoute/Cars/CityCar0") car = e;
        for (int i = 0; i < civilians; ++i) {
            ih::Entity* from = walkers[size_t(i) % walkers.size()];
            const float step = 1.5f * float(i / int(walkers.size()) + 1);
            ih::Entity* e = world->Instantiate(*from, from->position() + ih::Vec3(step * 0.3f, 0, step), from->rotation());
            e->GetComponent<ironhawk::CityWalker>()->nextPoint = i % 4;
        }
        for (int i = 0; i < gunmen; ++i) {
            ih::Entity* from = npcs[size_t(i) % npcs.size()];
            world->Instantiate(*from, from->position() + ih::Vec3(2.0f * float(i / 3 + 1), 0, 0), from->rotation());
        }
        for (int i = 0; i < cars; ++i) {
            const float z = -15.0f + 2.5f * float(i);
            ih::Entity* e = world->Instantiate(*car, ih::Vec3(i % 2 ? 70.0f : 50.0f, 0.05f, z), car->rotation());
            e->SetActive(true);
        }
        Run(*this, 10);
    }
};

void BM_CityLifeFrame(benchmark::State& state) {
    CityGame game(200, 20, 30);
    bench::SteadyFrames(state, game, g_allocations);
    int walkers = 0, onMesh = 0, cars = 0, npcs = 0;
    for (auto* w : game.world->FindObjectsOfType<ironhawk::CityWalker>()) {
        ++walkers;
        const auto* a = w->GetComponent<ih::NavMeshAgent>();
        onMesh += a && a->isOnNavMesh();
    }
    cars = int(game.world->FindObjectsOfType<ih::AiCarController>().size());
    npcs = int(game.world->FindObjectsOfType<ironhawk::NPC::NPCHumanoid>().size());
    state.counters["walkers"] = walkers;
    state.counters["onMesh"] = onMesh;
    state.counters["cars"] = cars;
    state.counters["gunmen"] = npcs;
}
BENCHMARK(BM_CityLifeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
