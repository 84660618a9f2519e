// The enemy and bullet pools, the component by which a pooled object returns itself, and the
// stationary guard spawner.
#include <gtest/gtest.h>

#include "enemies/pool_man.h"
#include "engine/kits/minimap_marker.h"
#include "fixtures/guard_world.h"
#include "missions/scene_enemies_spawner.h"

namespace guardtest {
namespace {

using ironhawk::AIType;
using ironhawk::HEnemy;
using ironhawk::PoolMan;
using ironhawk::PoolObjectType;

class Pools : public GuardWorld {};

// Two guards listed in the pool by the scene.
const char* kTwoFree = R"(, {"id": "free1", "name": "Free1", "active": false, "components": [{"type": "PoolMan"}]},
    {"id": "free2", "name": "Free2", "active": false, "components": [{"type": "PoolMan"}]})";

TEST_F(Pools, ThreeEnemiesFromAPoolOfTwoAreTheTwoFreeOnesInOrderThenANewCopy) {
    std::string scene = BaseScene(kTwoFree);
    const std::string field = R"("positionInPool": [1, 2, 3]})";
    // The two ids are added to the pool's enemies field by replacing its exact text. A base scene
    // without that text would make replace throw instead of leaving the pool empty unnoticed.
    scene.replace(scene.find(field), field.size(), R"("positionInPool": [1, 2, 3], "enemies": ["free1", "free2"]})");
    Load(scene);
    // Each call takes the front entry off the list, so the third call finds it empty and has to
    // copy the prefab.
    ih::Entity* first = pool()->InstantaiateEnemies();
    ih::Entity* second = pool()->InstantaiateEnemies();
    ih::Entity* third = pool()->InstantaiateEnemies();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->name(), "Free1");
    EXPECT_EQ(second->name(), "Free2");
    EXPECT_EQ(third->name(), "Guard") << "a copy of enemiesPrefab";
    EXPECT_FALSE(third->activeSelf()) << "handed out switched off";
    EXPECT_NE(third->GetComponent<HEnemy>(), nullptr);
    EXPECT_TRUE(pool()->enemies.empty());
    // The list is still empty, so this call makes another copy and does not hand out the third one
    // a second time.
    EXPECT_NE(pool()->InstantaiateEnemies(), third) << "the pool never fails";
}

TEST_F(Pools, AReturnedEnemyIsParkedInactiveWithItsMarkerOnAndHandedOutLast) {
    Load(BaseScene(""));
    ih::Entity* a = pool()->InstantaiateEnemies();
    ih::Entity* b = pool()->InstantaiateEnemies();
    ih::Entity* parent = world->CreateEntity("Scenario");
    // Parent, position, marker and active state are all changed from how the pool hands an enemy
    // out, so each thing the return must set back shows up in the checks below.
    for (ih::Entity* e : {a, b}) {
        e->SetParent(parent);
        e->SetPosition({5, 0, 5});
        e->GetComponent<ih::MinimapMarker>()->SetEnabled(false);
        e->SetActive(true);
    }
    // The guards go back in the reverse of the order in which they were taken, so the checks at
    // the end can tell a queue from a list that follows the order of creation.
    b->GetComponent<PoolMan>()->OnTurningOf(PoolObjectType::enemy);
    a->GetComponent<PoolMan>()->OnTurningOf(PoolObjectType::enemy);
    for (ih::Entity* e : {a, b}) {
        EXPECT_FALSE(e->activeSelf());
        EXPECT_EQ(e->parent(), pool()->entity());
        // The parked position is local to the pool object and comes from the scene's
        // positionInPool, here 1, 2, 3.
        EXPECT_EQ(e->localPosition(), ih::Vec3(1, 2, 3));
        EXPECT_TRUE(e->GetComponent<ih::MinimapMarker>()->enabled());
    }
    EXPECT_EQ(pool()->InstantaiateEnemies(), b);
    EXPECT_EQ(pool()->InstantaiateEnemies(), a) << "returned last, handed out last";
}

TEST_F(Pools, OnlyEnemiesAndBulletsGoBackToAPool) {
    Load(BaseScene(""));
    ih::Entity* bullet = pool()->InstantaiateBullet();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->name(), "Bullet");
    EXPECT_FALSE(bullet->activeSelf());
    bullet->SetActive(true);
    bullet->GetComponent<PoolMan>()->OnTurningOf(PoolObjectType::bullet);
    EXPECT_FALSE(bullet->activeSelf());
    EXPECT_EQ(bullet->parent(), pool()->entity());
    // The bullet lands in the bullet list and not among the enemies: the kind passed to
    // OnTurningOf picks the list.
    ASSERT_EQ(pool()->bullets.size(), 1u);
    EXPECT_TRUE(pool()->enemies.empty());
    EXPECT_EQ(pool()->InstantaiateBullet(), bullet);

    // For the other kinds OnTurningOf leaves the object as it is: still active, under the same
    // parent and at the same place. A caller that passes one of them gets nothing switched off.
    for (PoolObjectType kind : {PoolObjectType::truck, PoolObjectType::particle, PoolObjectType::etc}) {
        ih::Entity* e = pool()->InstantaiateEnemies();
        ih::Entity* holder = world->CreateEntity("Holder");
        e->SetParent(holder);
        e->SetPosition({7, 0, 7});
        e->SetActive(true);
        e->GetComponent<PoolMan>()->OnTurningOf(kind);
        EXPECT_TRUE(e->activeSelf()) << int(kind);
        EXPECT_EQ(e->parent(), holder);
        EXPECT_EQ(e->position(), ih::Vec3(7, 0, 7));
    }
    // Each pass took a freshly made copy and none came back, so the enemy list stays empty.
    EXPECT_TRUE(pool()->enemies.empty());
}

TEST_F(Pools, TheSpawnerPlacesStationaryAttackGuardsOffTheMinimapAndDestroysThemWhenSwitchedOff) {
    // The two places face opposite ways, 90 and 270 degrees, so a guard that took its position but
    // not its rotation would fail.
    Load(BaseScene(R"(, {"id": "spawner", "name": "Spawner", "components": [
        {"type": "SceneEnemiesSpawner", "spawnEnemies": ["p1", "p2"]}], "children": [
            {"id": "p1", "name": "P1", "position": [-3, 0, 0], "rotation": [0, 90, 0]},
            {"id": "p2", "name": "P2", "position": [3, 0, 0], "rotation": [0, 270, 0]}]})"));
    ih::Entity* spawner = Find("Spawner");
    spawner->GetComponent<ironhawk::SceneEnemiesSpawner>()->SpawnEnemies();
    std::vector<HEnemy*> guards;
    spawner->GetComponentsInChildren(guards);
    ASSERT_EQ(guards.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ih::Entity* e = guards[i]->entity();
        // The guards are found in the order of the spawnEnemies list, so guard 0 belongs to P1 and
        // guard 1 to P2.
        const ih::Entity* at = Find(i == 0 ? "Spawner/P1" : "Spawner/P2");
        EXPECT_EQ(e->parent(), spawner);
        EXPECT_TRUE(e->activeSelf());
        EXPECT_EQ(guards[i]->aiType, AIType::stationaryAttack);
        EXPECT_FALSE(e->GetComponent<ih::MinimapMarker>()->enabled());
        EXPECT_LT(glm::distance(e->position(), at->position()), 1e-4f);
        EXPECT_NEAR(e->eulerAngles().y, at->eulerAngles().y, 1e-3f);
    }
    // A guard below the spawner that is switched off itself is not found.
    ih::Entity* parked = pool()->InstantaiateEnemies();
    // The pool hands this guard out switched off and it stays so below the spawner, unlike the two
    // that the spawner placed and activated.
    parked->SetParent(spawner);
    const ih::Ref<ih::Entity> g0 = guards[0]->entity(), g1 = guards[1]->entity(), p = parked;
    // Switching the spawner off is what triggers the clean-up. It looks for guards among its
    // children, and that search passes over objects that are themselves switched off, so the
    // parked one is kept.
    spawner->SetActive(false);
    Frame();
    EXPECT_FALSE(g0);
    EXPECT_FALSE(g1);
    EXPECT_TRUE(p) << "switched-off guards are not destroyed";
    EXPECT_TRUE(pool()->enemies.empty()) << "destroyed, not pooled";
}

}  // namespace
}  // namespace guardtest
