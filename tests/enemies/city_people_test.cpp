// The armed city people: the patrol between waypoints, the firing that starts the first time
// the player comes within attack distance (a shot each second, "TakeDamage" 10 to a player
// hit, the flash on any hit), the hit reaction and the liveness switch; and the civilians who
// walk a route until they surrender.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "missions/city_walker.h"
#include "enemies/civilian_ai_controller.h"
#include "enemies/npc_humanoid.h"
#include "engine/physics/colliders.h"
#include "engine/physics/contact_info.h"
#include "fixtures/guard_world.h"

namespace guardtest {
namespace {

using ironhawk::NPC::NPCHumanoid;

// What a player form hears of "TakeDamage".
class HitProbe : public ih::Component {
    // This registers the probe under its own type, which the type registry must know before a
    // player can be given one.
    IH_OBJECT(HitProbe, ih::Component)
public:
    // The operation is bound under the string "TakeDamage", because the gunman's shots reach the
    // player as a message with that name.
    static void Describe(ih::TypeBuilder<HitProbe>& t) { t.Op("TakeDamage", &HitProbe::TakeDamage); }
    // One entry per message, in order of arrival, so a test can check the number of hits as well
    // as the damage of each.
    std::vector<int32_t> received;
    void TakeDamage(int32_t d) { received.push_back(d); }
};

// The text starts with a comma because it continues a list of scene objects. The ray origin sits
// 0.5 m ahead of the gunman, just outside its own capsule of radius 0.4, so a shot does not start
// inside the shooter. The flash starts inactive, so finding it active means that a shot was fired.
const char* kPeople = R"(,
  {"id": "a", "name": "A", "position": [10, 0, 10]},
  {"id": "b", "name": "B", "position": [-10, 0, 10]},
  {"name": "Route", "components": [{"type": "WayPointsList", "id": "route", "waypoints": ["a", "b"]}]},
  {"name": "Gunman", "tag": "Enemy", "position": [0, 0, 10], "components": [
    {"type": "NavMeshAgent", "speed": 4, "acceleration": 20, "radius": 0.4},
    {"type": "Animator", "controller": "guardAnim"},
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "NPCHumanoid", "maxHealth": 100, "canPatrol": true, "values": "npcValues", "wayPoints": ["a", "b"], "rayOrign": "ray", "muzzleFlash": "flash",
     "humanoidValues": {"walkAnim": "walk", "shootAnimation": "shoot", "idleAnimatiom": "idle", "onHit": "Hit"}}],
    "children": [{"id": "ray", "name": "Ray", "position": [0, 1.4, 0.5]}, {"id": "flash", "name": "Flash", "active": false}]},
  {"name": "Walker", "position": [0, 0, -10], "components": [
    {"type": "NavMeshAgent", "speed": 8, "acceleration": 20, "radius": 0.4},
    {"type": "CivilianAiController", "health": 30},
    {"type": "CityWalker", "route": "route", "arriveDistance": 1}]})";

class CityPeople : public GuardWorld {
protected:
    void SetUp() override {
        GuardWorld::SetUp();
        // The type has to be registered before AddComponent creates the probe below.
        ih::Types().Add<HitProbe>();
        std::vector<std::string> errors;
        // The asset goes into the library before the scene loads, since the Gunman names it by the
        // id "npcValues". Its stop distance of 1 is the limit that the patrol test checks on
        // arrival.
        lib->AddAssets(json::parse(R"({"assets": [{"type": "NPCEnemyValues", "id": "npcValues", "normalStopDistance": 1}]})"),
                       "assets/npc.json", errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
        Load(BaseScene(kPeople, false, {0, 0, -40}));
        // The probe can only be added now, as the player exists once the scene is loaded.
        probe = player()->AddComponent<HitProbe>();
        npc = Any("Gunman")->GetComponent<NPCHumanoid>();
    }
    // The hit field of a shot record is "Player" for a hit on the player and null for a shot that
    // a wall takes, so passing nullptr counts the shots that hurt nobody.
    size_t ShotsBy(const json& hit) const { return Lines({{"ev", "shot"}, {"gun", "Gunman"}, {"hit", hit}}).size(); }
    float DistanceTo(const std::string& path) const {
        return glm::distance(npc->entity()->position(), Any(path)->position());
    }
    HitProbe* probe = nullptr;
    NPCHumanoid* npc = nullptr;
};

TEST_F(CityPeople, AGunmanPatrolsItsRouteWhileThePlayerIsFar) {
    // Just past the first one-second check. That check takes waypoint 0 and moves the index on at
    // once, so the index names the next waypoint, not the current one: A is the target while the
    // index is 1.
    Run(1.05);
    EXPECT_TRUE(npc->hasTarget) << "the first check sends it to A";
    ASSERT_TRUE(npc->moveTarget);
    EXPECT_EQ(npc->moveTarget->name(), "A");
    EXPECT_EQ(npc->currentTargetIndex, 1);
    EXPECT_TRUE(npc->anim->GetBool("walk"));
    // A is 10 m from the start and the agent's speed is 4, so the walk takes a little over two
    // seconds and the limit of 10 s is ample.
    ASSERT_TRUE(RunUntil(10, [&] { return !npc->hasTarget; }));
    EXPECT_LE(DistanceTo("A"), 1.0f) << "arrived within normalStopDistance";
    EXPECT_TRUE(npc->anim->GetBool("idle"));
    ASSERT_TRUE(RunUntil(1.1, [&] { return npc->hasTarget; }));
    ASSERT_TRUE(npc->moveTarget);
    EXPECT_EQ(npc->moveTarget->name(), "B") << "the next check picks the next waypoint";
    EXPECT_EQ(npc->currentTargetIndex, 0) << "and wraps round";
    EXPECT_FALSE(npc->isShooting);
    EXPECT_EQ(ShotsBy(nullptr) + ShotsBy("Player"), 0u);
}

TEST_F(CityPeople, AGunmanFiresOncePerSecondFromThePlayersFirstApproachAndOnlyAPlayerHitHurts) {
    // Without patrol the gunman stays at z = 10, so the distances below depend on the player's
    // position alone.
    npc->canPatrol = false;
    Run(2.05);
    EXPECT_FALSE(npc->isShooting) << "40 m: out of range";
    player()->SetPosition({0, 0, 0});  // 10 m
    ASSERT_TRUE(RunUntil(1.1, [&] { return npc->isShooting; }));
    EXPECT_TRUE(npc->anim->GetBool("shoot"));
    EXPECT_EQ(probe->received, std::vector<int32_t>{10}) << "the first shot as the firing starts";
    EXPECT_TRUE(Any("Gunman/Flash")->activeSelf());
    Run(0.35);
    EXPECT_FALSE(Any("Gunman/Flash")->activeSelf()) << "the flash is off 0.3 s later";
    player()->SetPosition({0, 0, -60});
    // This ends 1.35 s after the first shot. With a shot each second just one more falls in that
    // time, which makes two in all.
    Run(1.0);
    EXPECT_EQ(ShotsBy("Player"), 2u) << "once started, the firing goes on at any distance";

    // A wall between them takes the shot: flash, no damage.
    player()->SetPosition({0, 0, 0});
    // The wall stands halfway between the player at z = 0 and the gunman at z = 10. It reaches
    // from y = -0.5 to 2.5 and so covers the ray origin at 1.4.
    ih::Entity* wall = Marker("Wall", {0, 1, 5});
    wall->AddComponent<ih::BoxCollider>()->size = {6, 3, 0.5f};
    const size_t before = probe->received.size();
    // The clock goes from 1.35 to 3.35 s after the first shot, so the shots due at 2 and 3 s both
    // meet the wall.
    Run(1.0);
    Run(1.0);
    EXPECT_EQ(probe->received.size(), before);
    EXPECT_EQ(ShotsBy(nullptr), 2u) << "the wall's";
}

TEST_F(CityPeople, AHitStopsTheFiringForASecondAndADeadGunmanIgnoresEverything) {
    npc->canPatrol = false;
    player()->SetPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil(1.1, [&] { return npc->isShooting; }));
    world->SendMessage(npc->entity(), "TakeDamage", int32_t(30));
    EXPECT_EQ(npc->currentHealth, 70);
    EXPECT_TRUE(npc->ishit);
    const size_t shots = probe->received.size();
    Run(0.95);
    EXPECT_EQ(probe->received.size(), shots) << "no shot during the hit reaction";
    // Now 1.05 s after the hit, just past the end of the one-second reaction.
    Run(0.1);
    EXPECT_FALSE(npc->ishit);
    EXPECT_TRUE(npc->onHitAlert);
    EXPECT_EQ(probe->received.size(), shots + 1) << "firing resumes as the reaction ends";
    // One more shot and not two: resuming must not leave a second repeating shot running beside
    // the first.
    Run(1.0);
    EXPECT_EQ(probe->received.size(), shots + 2);

    // The flag is cleared by hand while health is still 70, so what follows depends on the flag
    // and not on health.
    npc->isAlive = false;
    world->SendMessage(npc->entity(), "TakeDamage", int32_t(30));
    EXPECT_EQ(npc->currentHealth, 70) << "no damage while not alive";
    Run(3.0);
    EXPECT_EQ(probe->received.size(), shots + 2) << "and no more shots";
}

TEST_F(CityPeople, ACivilianWalksItsRouteRoundAndStopsForGoodOnceSurrendering) {
    auto* walker = Any("Walker")->GetComponent<ironhawk::CityWalker>();
    // The route has two waypoints, so a third arrival proves that the walker went back to the
    // first one.
    ASSERT_TRUE(RunUntil(20, [&] { return walker->arrivals >= 3; }));
    ih::Entity* w = walker->entity();
    auto* civ = w->GetComponent<ironhawk::CivilianAiController>();
    ih::Entity* stick = Marker("Stick", w->position());
    stick->SetTag("Danda");
    ih::ContactInfo c;
    c.entity = stick;
    // The contact is handed over directly instead of being produced by physics, so the test does
    // not depend on the two bodies touching.
    civ->OnContactStart(c);
    // The surrender gets one frame to halt the agent before the resting position is taken.
    Frame();
    const ih::Vec3 at = w->position();
    Run(3);
    EXPECT_LT(glm::distance(w->position(), at), 0.05f) << "a surrendering civilian stands";
    Run(4.1);
    EXPECT_TRUE(civ->isSurrended);
}

}  // namespace
}  // namespace guardtest
