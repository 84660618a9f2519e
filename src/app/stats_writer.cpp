/*
 * Emits a periodic "stats" trace event at the end of a frame, combining counts taken from the
 * world with the process's resident memory. The counts are recomputed by walking the world on each
 * report, so nothing carries over between reports.
 */
#include "app/stats_writer.h"

#include <cstdio>

#include <unistd.h>

#include "engine/core/world.h"
#include "engine/runtime/trace.h"
#include "enemies/bullet_scripts.h"
#include "enemies/h_enemy.h"
#include "enemies/scene_pool_manager_for_enemies.h"

namespace ih {

uint64_t ResidentKiB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    // statm counts pages, so 2560 resident pages of 4096 bytes give 10240 KiB.
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE)) / 1024;
}

void StatsWriter::OnFrameEnd() {
    World& w = world();
    // The constructor keeps every_ at 1 or more, so the modulo never divides by zero.
    if (w.time().frameCount % uint64_t(every_) != 0) return;
    size_t entities = 0, components = 0;
    for (const Entity* e : w.entities())
        if (e->IsAlive()) ++entities, components += e->components().size();
    ojson pools = ojson::object();
    pools["bullets"] = w.FindObjectsOfType<ironhawk::BulletEffectScript>(true).size();
    pools["enemies"] = w.FindObjectsOfType<ironhawk::HEnemy>(true).size();
    // Looked up, never made: reading the pool must not add one to the scene.
    if (auto* pool = w.FindObjectOfType<ironhawk::ScenePoolManagerForEnemies>()) {
        // The free counts appear only when a pool exists; otherwise both keys are absent, not
        // zero.
        pools["bulletsFree"] = pool->bullets.size();
        pools["enemiesFree"] = pool->enemies.size();
    }
    TraceEvent(w, "stats",
               {{"entities", entities}, {"components", components}, {"pools", pools}, {"rssKiB", ResidentKiB()}});
}

}  // namespace ih
