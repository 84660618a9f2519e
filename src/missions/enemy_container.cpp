/*
 * Picks mission targets by kind name, at random within the kind, and clears away finished ones.
 * Templates are copied for each spawn, while cars are handed out as the scene's own objects, which
 * is why DestroyAll must leave them be.
 */
#include "missions/enemy_container.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/car_ai.h"

namespace ironhawk {

const ih::Entity* EnemyContainer::Pick(const std::vector<ih::TemplateRef>& list, const char* kind) {
    if (list.empty()) {
        ih::log::Warning("EnemyContainer: no {} template in the scene", kind);
        return nullptr;
    }
    const ih::TemplateRef& t = list[size_t(world().random().Range(0, int32_t(list.size())))];
    // An empty entry in the list gives null without a warning.
    return t ? t.t->root() : nullptr;
}

ih::Entity* EnemyContainer::PickCar() {
    if (aiCars.empty()) {
        ih::log::Warning("EnemyContainer: no AI car in the scene");
        return nullptr;
    }
    const int32_t i = world().random().Range(0, int32_t(aiCars.size()));
    ih::log::Info("Random {}", i);
    return aiCars[size_t(i)].get();
}

const ih::Entity* EnemyContainer::SelectPlayer(const std::string& type) {
    if (type == "Enemies") return Pick(enemies, "enemy");
    if (type == "Chase") return PickCar();
    if (type == "MissionReach") return Pick(chasePoint, "reach point");
    // Any name not matched above ends up here, a misspelt one included.
    return Pick(civilians, "civilian");
}

ih::Entity* EnemyContainer::SpawnEnemy(const std::string& enemytype) {
    // Handled before SelectPlayer so that the car itself is returned and not copied.
    if (enemytype == "Chase") return PickCar();
    const ih::Entity* original = SelectPlayer(enemytype);
    if (!original) return nullptr;
    ih::Entity* copy = world().Instantiate(*original);
    // The caller gets the copy switched off and has to switch it on.
    if (copy) copy->SetActive(false);
    return copy;
}

void EnemyContainer::DestroyAll() {
    for (auto& e : garbageCollector)
        if (e && !e->GetComponent<ih::AiCarController>()) world().Destroy(e.get());
    // Spared cars leave the list too; only the reference goes.
    garbageCollector.clear();
}

void EnemyContainer::Fun() {
    if (Thaa) world().Instantiate(*Thaa, tempPos, ih::Quat(1, 0, 0, 0));
}

}  // namespace ironhawk
