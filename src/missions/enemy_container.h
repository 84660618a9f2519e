#pragma once
// The gameplay scene's registry of target templates for the mission stages, its AI-driven cars,
// and the leftovers list in which finished targets wait to be destroyed.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"

namespace ironhawk {

class EnemyContainer : public ih::Component {
    IH_OBJECT(EnemyContainer, ih::Component)
public:
    static void Describe(ih::TypeBuilder<EnemyContainer>& t) {
        t.Field("enemies", &EnemyContainer::enemies)
            .Field("aiCars", &EnemyContainer::aiCars)
            .Field("civilians", &EnemyContainer::civilians)
            .Field("chasePoint", &EnemyContainer::chasePoint)
            .Field("garbageCollector", &EnemyContainer::garbageCollector)
            .Field("Thaa", &EnemyContainer::Thaa)
            .Field("tempPos", &EnemyContainer::tempPos)
            .Op("DestroyAll", &EnemyContainer::DestroyAll)
            .Op("Fun", &EnemyContainer::Fun);
    }
    static inline ih::Ref<EnemyContainer> enemyContainer;

    std::vector<ih::TemplateRef> enemies;       // for "Enemies" stages
    std::vector<ih::Ref<ih::Entity>> aiCars;    // the scene's own cars, used as they are
    std::vector<ih::TemplateRef> civilians;     // "MissionCapture" and any other kind
    std::vector<ih::TemplateRef> chasePoint;    // "MissionReach"
    std::vector<ih::Ref<ih::Entity>> garbageCollector;
    ih::TemplateRef Thaa;
    ih::Vec3 tempPos{0.0f};

    void OnCreate() override {
        if (!enemyContainer) enemyContainer = this;
    }

    // A template (the root of one) of the kind `type` names, or an AI car for "Chase"; null
    // when the scene gives none of that kind.
    const ih::Entity* SelectPlayer(const std::string& type);
    // A new switched-off copy of that kind, or for "Chase" one of the cars itself.
    ih::Entity* SpawnEnemy(const std::string& enemytype);
    // Destroys the leftovers, sparing AI-driven cars, and empties the list.
    void DestroyAll();
    void Fun();

private:
    const ih::Entity* Pick(const std::vector<ih::TemplateRef>& list, const char* kind);
    ih::Entity* PickCar();
};

}  // namespace ironhawk
