// The truck convoy scenario on a real navigation mesh: its waves and their 3 s counting, the
// trucks' arrival and wrecks, the counter text, and completion.
#include <gtest/gtest.h>

#include "base/sound_manager.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphics.h"
#include "fixtures/guard_world.h"
#include "missions/truck_scene.h"
#include "missions/truck_scripts.h"
#include "fixtures/log_capture.h"

namespace guardtest {
namespace {

using ironhawk::TruckScene;
using ironhawk::TruckScripts;

// A truck: agent, body, collider, renderer and a marker, with its gun.
const char* kTruck = R"({"entities": [{"name": "Truck", "components": [
    {"type": "NavMeshAgent", "speed": 1, "acceleration": 40, "angularSpeed": 720, "radius": 0.8},
    {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 2, 4]},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false, "mass": 50},
    {"type": "Renderer", "id": "truck.rend", "shape": "Box", "size": [2, 2, 4]},
    {"type": "TruckScripts", "rend": "truck.rend", "truckIndicator": "truck.marker", "distanceToAttack": 5}],
  "children": [
    {"id": "truck.marker", "name": "Marker"},
    {"name": "Gun", "position": [0, 2.5, 0], "components": [{"type": "TruckWeapon", "rayOrign": "truck.ray"}],
     "children": [{"id": "truck.ray", "name": "Ray", "position": [0, 0, 1]}]}]}]})";

// The objective panel and a session manager; a convoy whose road runs 30 m north from
// (0, 0, -15), with two stationary guards beside it.
std::string Convoy(int perWave, int toDestroy, float speed) {
    // Joins the fixture's session JSON and the convoy into one comma-separated entity list. The
    // convoy starts inactive, so nothing spawns before a test switches it on; each truck gets 50
    // health, and the numbers a test varies are spliced in as text.
    return std::string(kSession) + R"(,
    {"id": "head", "name": "Head", "active": false, "components": [{"type": "Text", "id": "count"}]},
    {"id": "convoy", "name": "Convoy", "active": false, "components": [
        {"type": "TruckScene", "heading": "Convoy", "missionNameForAnalyticsBase": "TestConvoy",
         "missionStatement": "Stop them.", "missionEnd": "Stopped.", "truck": "Truck",
         "startPosition": "start", "EndPosition": "end", "totalTrucksToSpawnInOneWave": )" +
           std::to_string(perWave) + R"(, "totalTruckToDestroy": )" + std::to_string(toDestroy) +
           R"(, "stoppigDistance": 2, "truckSpeed": )" + std::to_string(speed) + R"(, "truckTotalHealh": 50,
         "particle": "Boom", "destroyedMaterial": "burnt", "mainHead": "head", "totalText": "count"}],
      "children": [
        {"id": "start", "name": "Start", "position": [0, 0, -15]},
        {"id": "end", "name": "End", "position": [0, 0, 15]},
        {"name": "Guards", "components": [{"type": "SceneEnemiesSpawner", "spawnEnemies": ["g0", "g1"]}], "children": [
            {"id": "g0", "name": "G0", "position": [-8, 0, 0]}, {"id": "g1", "name": "G1", "position": [8, 0, 0]}]}]})";
}

// Fixture for one convoy scene per test. The tests watch three things: the scenario's own
// counters, the trucks found under the convoy entity, and the event log.
class Convoys : public GuardWorld {
protected:
    // Set in the constructor because gtest runs it before SetUp and the test body, so the truck
    // and blast templates are in place before the scene is loaded.
    Convoys() {
        templates = {{"Truck", kTruck}, {"Boom", SimpleTemplate("Boom", R"({"type": "ParticleEffect"})")}};
    }
    // Call this first in a test, as it fills the two pointers below. With the default speed of 1
    // m/s a truck needs about half a minute for the 30 m road, so no arrival disturbs a short
    // test.
    void Start(int perWave, int toDestroy, float speed = 1) {
        std::vector<std::string> errors;
        // The scenario names the material "burnt" as its wreck material, so the material goes into
        // the library before the scene that refers to it is loaded.
        lib->AddAssets(json::parse(R"({"assets": [{"type": "Material", "id": "burnt", "color": "#202020"}]})"),
                       "assets/convoy.json", errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
        // The player far off, out of the guards' and guns' range.
        Load(BaseScene(Convoy(perWave, toDestroy, speed), true, {30, 0, 30}));
        // The convoy is still inactive here. Both pointers are taken first, and the activation
        // below then starts the mission, so the times in the tests count from the end of this
        // method.
        convoy = Any("Convoy");
        scene = convoy->GetComponent<TruckScene>();
        convoy->SetActive(true);
    }
    // Searches anew on each call, since trucks come and go. The tests rely on creation order,
    // index 0 being the oldest truck still there; a pointer from an earlier call may be stale once
    // time has run.
    std::vector<TruckScripts*> Trucks() const {
        std::vector<TruckScripts*> out;
        convoy->GetComponentsInChildren(out, true);
        return out;
    }
    // Completion is read from the log: it counts writes of the CurrentScene preference since the
    // test began, so a second completion would show as 2.
    size_t Completions() const { return Lines({{"ev", "prefs.set"}, {"key", "CurrentScene"}}).size(); }
    size_t LogLines(const std::string& msg) const { return Lines({{"ev", "log"}, {"msg", msg}}).size(); }

    // Null until Start has run; both point into the loaded world, which owns the objects.
    ih::Entity* convoy = nullptr;
    TruckScene* scene = nullptr;
};

TEST_F(Convoys, StartingShowsTheObjectiveTheHeadTheCounterAndTheFirstTruckAndPlacesTheGuards) {
    Start(3, 10);
    EXPECT_EQ(LogLines("Convoy: Mission Start :TestConvoy"), 1u) << "no blank after the colon";
    EXPECT_FALSE(scene->targetAchieve);
    // True while a wave is still being created and counted. It turns false after the wave's last
    // truck is counted.
    EXPECT_TRUE(scene->isSpawing);
    EXPECT_TRUE(Find("Head"));
    ASSERT_NE(scene->enemSpawner.get(), nullptr);
    std::vector<ironhawk::HEnemy*> guards;
    scene->enemSpawner->entity()->GetComponentsInChildren(guards);
    EXPECT_EQ(guards.size(), 2u);
    // The counter text is checked after one frame, unlike the state above, which is already set by
    // the activation itself.
    Frame();
    EXPECT_EQ(scene->totalText->text, "0 / 10");

    const auto trucks = Trucks();
    ASSERT_EQ(trucks.size(), 1u);
    TruckScripts* t = trucks[0];
    EXPECT_EQ(t->entity()->tag(), "Enemy");
    EXPECT_EQ(t->entity()->parent(), convoy);
    EXPECT_EQ(t->truckScene.get(), scene);
    // The health, stopping distance and speed come from the scenario's settings (50, 2 and 1), not
    // from the truck template.
    EXPECT_FLOAT_EQ(t->currentHelath, 50.0f);
    EXPECT_EQ(t->distanceToEnd, 2);
    EXPECT_FLOAT_EQ(t->agent->speed, 1.0f);
    EXPECT_EQ(t->aud->priority, 0);
    EXPECT_FLOAT_EQ(t->aud->volume, 1.0f);
    // From z = -15 at 1 m/s the truck is near -14 after a second; the limit of -14.5 leaves room
    // for it to get under way.
    Run(1);
    EXPECT_GT(t->entity()->position().z, -14.5f) << "it drives toward the end";
}

TEST_F(Convoys, AWaveCountsEachTruckThreeSecondsAfterItsCreationAndAnEarlyWreckTakesTheCountBelowZero) {
    Start(3, 10);
    // The first truck is out, but it is not counted as remaining until its 3 s are over.
    EXPECT_EQ(scene->remainingTrucks, 0);
    Run(2.9);
    EXPECT_EQ(scene->remainingTrucks, 0);
    ASSERT_EQ(Trucks().size(), 1u);
    // At 3.1 s the first count has happened: remaining goes from 0 to 1, and the same step creates
    // the second truck.
    Run(0.2);
    EXPECT_EQ(scene->remainingTrucks, 1);
    ASSERT_EQ(Trucks().size(), 2u) << "the second truck right after the first counts";

    // The second truck wrecked in its first 3 s: the count dips, no wave starts meanwhile.
    world->SendMessage(Trucks()[1]->entity(), "TakeDamage", int32_t(50));
    // The wreck takes 1 off at once although this truck has not been counted yet, so 1 becomes 0.
    // A count of zero must not start a wave while the present one is still spawning.
    EXPECT_EQ(scene->remainingTrucks, 0);
    EXPECT_EQ(scene->totalDestroyed, 1);
    // Now 6.05 s in. The wrecked truck's own count still comes, 0 + 1 = 1, which makes up for the
    // early subtraction.
    Run(2.95);
    EXPECT_EQ(scene->remainingTrucks, 1) << "6 s in: the first two trucks, less the wreck";
    // Now 9.05 s in, just past the third count: 3 counted less 1 wreck gives 2, and the wave is
    // complete.
    Run(3);
    EXPECT_EQ(scene->remainingTrucks, 2) << "9 s in: the wave's three trucks, less the wreck";
    EXPECT_FALSE(scene->isSpawing);
    EXPECT_EQ(Trucks().size(), 2u) << "the wreck was removed 3 s after it died; no new wave";
}

TEST_F(Convoys, AWreckIsCountedOncePushedShownBurntAndRemovedThreeSecondsLater) {
    Start(1, 10);
    Run(0.5);
    TruckScripts* t = Trucks()[0];
    // A Ref tests false once its entity is destroyed, so it can be checked after the removal, when
    // the plain pointer t may no longer be used.
    const ih::Ref<ih::Entity> truck = t->entity();
    // Health goes from 50 to 20, and the next hit of 30 takes it below zero and kills the truck.
    // The third hit would count a second wreck if dead trucks still took damage.
    world->SendMessage(truck.get(), "TakeDamage", int32_t(30));
    EXPECT_FALSE(t->isDead);
    world->SendMessage(truck.get(), "TakeDamage", int32_t(30));
    EXPECT_TRUE(t->isDead);
    world->SendMessage(truck.get(), "TakeDamage", int32_t(30));
    EXPECT_EQ(scene->totalDestroyed, 1) << "damage to a wreck is ignored";
    EXPECT_EQ(Lines({{"ev", "sound"}, {"source", "Convoy/Truck"}, {"clip", "blast"}}).size(), 1u);
    EXPECT_TRUE(t->agent->isStopped());
    // Looked up with Any because the marker is expected to be switched off.
    EXPECT_FALSE(Any("Convoy/Truck/Marker")->activeSelf());
    ASSERT_EQ(t->rend->materials.size(), 1u);
    EXPECT_EQ(t->rend->materials[0].get(), lib->FindAsset<ih::Material>("burnt"));
    EXPECT_TRUE(Find("Convoy/Truck/Boom"));
    // Taken right after the kill, with no frame run since, so the distance measured below comes
    // from the throw and not from driving.
    const ih::Vec3 at = truck->position();
    Run(0.5);
    EXPECT_GT(glm::distance(truck->position(), at), 0.1f) << "the wreck is thrown";
    // Brings the time since the death to 2.95 s, and the next step to 3.05 s, which brackets the
    // removal at 3 s.
    Run(2.45);
    EXPECT_TRUE(truck);
    Run(0.1);
    EXPECT_FALSE(truck) << "removed 3 s after it died";
}

TEST_F(Convoys, TheLastArrivalOfAWaveStartsTheNextWaveAtOnce) {
    Start(2, 10, 8);
    // The trucks drive the 30 m at 8 m/s: the first arrives while the second is still being
    // counted, so no wave follows it.
    ASSERT_TRUE(RunUntil(8, [&] { return !scene->isSpawing; }));
    // The first truck needs about 30 / 8 = 3.75 s and arrives before the second is counted at 6 s.
    // The count goes 1, 0, 1, and the 0 in between starts no wave because spawning is still on.
    EXPECT_EQ(scene->remainingTrucks, 1) << "the first truck has arrived already";
    ASSERT_EQ(Trucks().size(), 1u);
    EXPECT_FALSE(Any("Convoy/Truck")->GetComponent<TruckScripts>()->reached);

    // Spawning turning on again is the sign of the next wave. It happens when the second truck
    // arrives and takes the count from 1 to 0.
    ASSERT_TRUE(RunUntil(10, [&] { return scene->isSpawing; }));
    EXPECT_EQ(scene->remainingTrucks, 0);
    const auto trucks = Trucks();
    ASSERT_EQ(trucks.size(), 1u) << "the last arrival is gone; the next wave's first truck is out";
    // Being at the start point shows that this is a new truck, as the one that arrived was at the
    // other end of the road.
    EXPECT_LT(glm::distance(trucks[0]->entity()->position(), Find("Convoy/Start")->position()), 0.5f);
    EXPECT_EQ(scene->totalDestroyed, 0) << "arrivals cost the player nothing but time";
}

TEST_F(Convoys, TheKillThatReachesTheTargetRemovesEveryTruckAndGuardAndCompletesInTheSameFrame) {
    Start(3, 2);
    // Past the first 3 s count, so that two trucks exist, which is just the number of kills this
    // mission asks for.
    Run(3.1);
    auto trucks = Trucks();
    ASSERT_EQ(trucks.size(), 2u);
    const ih::Ref<ih::Entity> first = trucks[0]->entity(), second = trucks[1]->entity();
    std::vector<ironhawk::HEnemy*> guards;
    scene->enemSpawner->entity()->GetComponentsInChildren(guards);
    ASSERT_EQ(guards.size(), 2u);
    const ih::Ref<ih::Entity> guard = guards[0]->entity();

    // 100 damage against 50 health kills in one hit. This is kill 1 of 2, so the mission must
    // still be running.
    world->SendMessage(first.get(), "TakeDamage", int32_t(100));
    EXPECT_TRUE(convoy->activeSelf());
    EXPECT_EQ(Completions(), 0u);
    world->SendMessage(second.get(), "TakeDamage", int32_t(100));
    // No frame is run between the kill and these checks: the message itself must carry out the
    // whole ending before it returns.
    EXPECT_TRUE(scene->targetAchieve);
    EXPECT_FALSE(convoy->activeSelf()) << "switched off in the frame of the last kill";
    EXPECT_FALSE(Any("Head")->activeSelf());
    EXPECT_EQ(Completions(), 1u) << "the session manager's OnComplete";
    EXPECT_EQ(LogLines("Convoy: Mission End:TestConvoy"), 1u);
    EXPECT_EQ(Lines({{"ev", "sound"}, {"source", "Sound/Effects"}, {"clip", "complete"}}).size(), 2u)
        << "the scenario's and the session manager's onComplete";
    // Destroyed entities are checked after a frame, while the switching off above was already
    // visible at once.
    Frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(guard) << "the guards are destroyed";
    EXPECT_TRUE(Trucks().empty());
    // Longer than the 3 s between trucks, so a spawning step left over from the stopped wave would
    // have shown itself by now.
    Run(4);
    EXPECT_TRUE(Trucks().empty()) << "no wave after the target";
    EXPECT_EQ(Completions(), 1u);
}

// The parameter is the number of trucks in a wave.
class ConvoyWithoutTrucks : public Convoys, public ::testing::WithParamInterface<int> {};

TEST_P(ConvoyWithoutTrucks, AWaveOfNoTrucksIsAnErrorNotAnEndlessLoop) {
    // Declared ahead of Start because the error is logged while the convoy is being switched on.
    fixtures::ExpectedErrors expected{"no truck template or no trucks"};
    Start(GetParam(), 10);
    EXPECT_EQ(Lines({{"ev", "log"}, {"level", "error"}}).size(), 1u);
    EXPECT_FALSE(scene->isSpawing);
    Run(1);
    EXPECT_TRUE(Trucks().empty());
}

// Zero and a negative number both have to be refused, so a check for exactly zero would not pass.
INSTANTIATE_TEST_SUITE_P(Convoys, ConvoyWithoutTrucks, ::testing::Values(0, -2));

}  // namespace
}  // namespace guardtest
