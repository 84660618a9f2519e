// The side-mission objects on the guard world: destructible props and the list that resets
// them, reach points with real triggers, the drug deal's placement and removal, the mech
// scenario's win, and the designer mistakes the loader refuses.
#include <gtest/gtest.h>

#include "enemies/mech_enemy_ai.h"
#include "engine/kits/car_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "fixtures/guard_world.h"
#include "missions/destructable_items.h"
#include "missions/drug_deal_manager.h"
#include "missions/mech_scene.h"
#include "shell/local_game_manager.h"

namespace guardtest {
namespace {

using ironhawk::DestructableItems;
using ironhawk::DestructableManager;

// Exercises the smaller mission objects by sending them messages, calling their methods or driving
// a body into them, then reading their state. The scene text below is the tail of an entity list:
// it begins with a comma because it is spliced in after the base scene's own entities. Most tests
// load it whole and use only their part of it, while the mech and refusal tests bring scenes of
// their own. Props and the deal are reset through their managers, and the reach point and the mech
// scenario show that they are done by switching themselves off.
const std::string kProps = R"(,
    {"id": "armed", "name": "Armed", "components": [{"type": "DestructableItems", "isActive": true, "isAlive": true, "currentHealth": 20}]},
    {"id": "idle", "name": "Unarmed", "components": [{"type": "DestructableItems", "isAlive": true, "currentHealth": 20}]},
    {"name": "Props", "components": [{"type": "DestructableManager", "item": ["armed", "idle"]}]},
    {"id": "reach", "name": "Reach", "position": [0, 0, -20], "components": [{"type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true},
        {"type": "ReachPoint"}]},
    {"id": "spot0", "name": "Spot0", "position": [5, 0, 5], "rotation": [0, 90, 0]},
    {"id": "spot1", "name": "Spot1", "position": [-5, 0, 5]},
    {"name": "Deal", "components": [{"type": "DrugDealManager", "gm": ["Crate", "Crate"], "lm": ["spot0", "spot1"]}]})";

class SideMission : public GuardWorld {
protected:
    // gtest constructs the fixture before it calls SetUp, so the template list is complete by
    // then.
    SideMission() { templates = {{"Crate", SimpleTemplate("Crate", "")}}; }
    // The name must belong to an object that is in the scene and switched on, since the result of
    // Find is used without a check.
    DestructableItems* Prop(const std::string& name) const { return Find(name)->GetComponent<DestructableItems>(); }
};

// Armed and unarmed props get the same 30 damage against 20 health. Only the armed one reacts,
// ending at -10: health is not clamped at zero, which lets the second hit prove that nothing more
// is subtracted.
TEST_F(SideMission, AnArmedPropTakesDamageUntilItGivesWayAndItsManagerResetsIt) {
    Load(BaseScene(kProps));
    DestructableItems* armed = Prop("Armed");
    DestructableItems* idle = Prop("Unarmed");
    world->SendMessage(idle->entity(), "TakeDamage", int32_t(30));
    EXPECT_FLOAT_EQ(idle->currentHealth, 20) << "unarmed props are not hurt";
    world->SendMessage(armed->entity(), "TakeDamage", int32_t(30));
    EXPECT_FLOAT_EQ(armed->currentHealth, -10);
    EXPECT_FALSE(armed->isAlive);
    EXPECT_TRUE(armed->isDestructed);
    world->SendMessage(armed->entity(), "TakeDamage", int32_t(30));
    EXPECT_FLOAT_EQ(armed->currentHealth, -10) << "further damage is ignored";

    auto* manager = Find("Props")->GetComponent<DestructableManager>();
    // Called before InitMission on purpose: without a running destruction mission the end call
    // must leave the props alone.
    manager->OnEnd();
    EXPECT_TRUE(armed->isDestructed) << "no destruction mission was running";
    manager->InitMission();
    // Arms the second prop without hurting it, so that OnEnd meets one destroyed prop and one
    // intact one and resets only the first.
    idle->Trigger();
    manager->OnEnd();
    EXPECT_FALSE(manager->isDestrucableMission);
    EXPECT_FALSE(armed->isDestructed);
    EXPECT_FALSE(armed->isActive) << "reset to unarmed";
    EXPECT_TRUE(idle->isActive) << "a prop that did not give way stays armed";

    // Init and Reset also work on a single prop without the manager: one arms it, the other
    // disarms it.
    armed->Init();
    EXPECT_TRUE(armed->isActive);
    armed->Reset();
    EXPECT_FALSE(armed->isActive);
}

// The trigger is 4 units deep around z = -20, so its near face is at -18. The stranger is placed
// inside it, while the car must drive in.
TEST_F(SideMission, AReachPointSwitchesOffForThePlayerAloneAndStopsItsCarDead) {
    Load(BaseScene(kProps));
    ih::Entity* stranger = world->CreateEntity("Stranger");
    stranger->SetPosition({0, 1, -20});
    stranger->AddComponent<ih::BoxCollider>()->size = ih::Vec3(1);
    auto* sb = stranger->AddComponent<ih::Rigidbody>();
    sb->SetKinematic(true);
    Run(0.2);
    EXPECT_TRUE(Find("Reach")) << "a non-player object leaves it on";

    ih::Entity* car = world->CreateEntity("Car");
    // The tag sets the car apart from the stranger, which has a box and a body as well but leaves
    // the point on.
    car->SetTag("Player");
    car->SetPosition({0, 1, -12});
    car->AddComponent<ih::BoxCollider>()->size = ih::Vec3(1.5f, 1, 3);
    auto* body = car->AddComponent<ih::Rigidbody>();
    // Without gravity the car keeps its height of 1 and stays level with the trigger on the way
    // in.
    body->SetUseGravity(false);
    car->AddComponent<ih::CarController>();
    Frame();
    // The car's front starts at -13.5, so it has 4.5 units to cover at 8 units per second, a
    // little over half a second and well inside the 2 s limit.
    body->SetVelocity({0, 0, -8});
    EXPECT_TRUE(RunUntil(2, [&] { return !Find("Reach"); }));
    EXPECT_EQ(body->velocity(), ih::Vec3(0.0f)) << "stopped dead";
    // The car is stopped by clearing its velocity, not by freezing the body, so it can drive on
    // afterwards.
    EXPECT_FALSE(body->isKinematic);
}

// Each entry of gm is placed at the entry of lm with the same index and takes over its position
// and rotation; spot0 is turned by 90 degrees to show the latter.
TEST_F(SideMission, TheDrugDealIsPlacedAtItsSpotsAndRemovedOnReset) {
    Load(BaseScene(kProps));
    auto* deal = Find("Deal")->GetComponent<ironhawk::DrugDealManager>();
    deal->Init();
    ASSERT_EQ(deal->list.size(), 2u);
    EXPECT_EQ(deal->list[0]->position(), ih::Vec3(5, 0, 5));
    EXPECT_NEAR(deal->list[0]->eulerAngles().y, 90, 1e-3);
    EXPECT_TRUE(deal->list[1]->activeInHierarchy());
    deal->Init();  // a restarted stage places it again
    // A second Init adds to the list and does not replace it, so Reset has four objects to remove,
    // not two.
    EXPECT_EQ(deal->list.size(), 4u);
    deal->Reset();
    EXPECT_TRUE(deal->list.empty());
    // Destruction takes effect with the frame, so the world is searched for crates only after it.
    Frame();
    EXPECT_EQ(Lines({{"ev", "log"}, {"level", "warning"}}).size(), 0u);
    size_t crates = 0;
    for (ih::Entity* e : world->entities()) crates += e->IsAlive() && e->name().starts_with("Crate");
    EXPECT_EQ(crates, 0u);
}

// Three models are listed but remaining starts at 2: the battleship does not count, and the
// scenario is won without the ship being hit.
TEST_F(SideMission, TheMechScenarioIsWonWhenItsLastModelIsDown) {
    Load(BaseScene(kSession + std::string(R"(,
    {"id": "scene", "name": "Mechs", "active": false, "components": [
        {"type": "MechScene", "mechs": ["m0", "m1", "ship"], "missionStatement": "Bring them down.", "missionEnd": "Done."}],
      "children": [
        {"id": "m0", "name": "Walker", "position": [0, 0, 10], "components": [
            {"type": "MechEnemyAi", "modelType": "mech", "aiType": "WayPoint", "health": {"totalHealth": 10},
             "bullet": "Crate", "spawnPoints": ["m0"]}]},
        {"id": "m1", "name": "Gun", "position": [10, 0, 10], "components": [
            {"type": "MechEnemyAi", "modelType": "antiAircraft", "health": {"totalHealth": 10}}]},
        {"id": "ship", "name": "Ship", "components": [{"type": "MechEnemyAi", "modelType": "battleship"}]}]})")));
    // The scene is registered with the session while it is still switched off, so it is already
    // known when it starts.
    Find("Session")->GetComponent<ironhawk::LocalGameManager>()->customScenes = {Any("Mechs")};
    Any("Mechs")->SetActive(true);
    Run(0.1);
    auto* walker = Find("Mechs/Walker")->GetComponent<ironhawk::MechEnemyAi>();
    auto* gun = Find("Mechs/Gun")->GetComponent<ironhawk::MechEnemyAi>();
    EXPECT_TRUE(walker->isAlive);
    EXPECT_EQ(walker->target.get(), player()) << "each frame the form in play is its target";
    EXPECT_EQ(gun->target.get(), player());
    EXPECT_EQ(Find("Mechs")->GetComponent<ironhawk::MechScene>()->remaining, 2);
    // The walker is hurt through TakeDamage and the gun through ApplyDamage, so both messages are
    // covered. Ten damage uses up the totalHealth of either.
    world->SendMessage(walker->entity(), "TakeDamage", int32_t(10));
    Run(0.1);
    EXPECT_TRUE(Find("Mechs")) << "one still stands";
    EXPECT_FALSE(walker->target) << "a dead mech gets no new target";
    world->SendMessage(gun->entity(), "ApplyDamage", int32_t(10));
    Run(0.1);
    EXPECT_FALSE(Find("Mechs")) << "won: it switched itself off";
    EXPECT_EQ(Lines({{"ev", "log"}, {"msg", "Mechs: Mission End : "}}).size(), 1u);
}

// Two faulty objects share one scene: the first lacks two of its four markers and the second has
// an empty list. Three errors show that loading goes on collecting after the first problem.
TEST_F(SideMission, ALandingCheckWithoutItsMarkersOrAMechScenarioWithoutModelsIsRefused) {
    std::vector<std::string> errors;
    const std::string scene = R"({"entities": [
        {"id": "m", "name": "M", "components": [{"type": "parkdistance", "parkPointFr": "m", "parkPointFl": "m",
            "ray1Point": "m", "ray2Point": "m"}]},
        {"name": "S", "components": [{"type": "MechScene", "mechs": []}]}]})";
    EXPECT_FALSE(ih::InstantiateScene(*world, *lib, json::parse(scene), "scenes/bad.json", errors));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("/entities/0/components/0/parkPointRr: a park check needs its four park markers"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("parkPointRl"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("/entities/1/components/0/mechs: a mech scenario needs"), std::string::npos) << errors[2];
}

}  // namespace
}  // namespace guardtest
