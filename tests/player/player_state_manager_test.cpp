// The bike forms: the chosen models, the hand-overs between the four forms, and one health
// value kept in step across all of them through the shared event.
#include "player/player_state_manager.h"

#include "base/global_strings.h"
#include "engine/physics/contact_info.h"
#include "player/player_health_bike.h"
#include "player_world.h"

namespace playertest {
namespace {

using ironhawk::Player;
using ironhawk::PlayerHealthBike;
using ironhawk::PlayerStateManager;

// These tests add ground and flying bikes to the two-form scene and move the player through all
// four forms, checking who is the current player, where it stands and what its health is. Bike
// writes the JSON of one model, BikeScene joins three of each kind with the PlayerStateManager,
// and BikeTest::Start loads the result. Damage arrives as messages by name, and a shared event
// carries it to the other forms. The chosen bike is a static index read at load, so it has to be
// set before the scene loads.
std::string Bike(const std::string& name, bool fly) {
    return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "tag": "Player", "active": false, "components": [
        {"type": "BoxCollider", "size": [0.8, 1.2, 2]},
        {"type": "Rigidbody", "useGravity": )" + std::string(fly ? "false" : "true") + R"(},
        {"type": "PlayerHealthBike", "applyDamage": true, "healthZeroEvent": [{"target": "zero", "op": "Count"}]}]})";
}

// The returned text starts with a comma because PlayerScene pastes it straight after its last
// entity. Strings such as "bike0" and "bikeCam" link the manager's fields to the objects with
// those ids, so a renamed id has to change in both places.
std::string BikeScene() {
    std::string models;
    // Each model brings its own leading comma because the "Rig" child comes first in the list. The
    // order is bike0, fly0, bike1, fly1, bike2, fly2.
    for (int i = 0; i < 3; ++i) models += "," + Bike("bike" + std::to_string(i), false) + "," + Bike("fly" + std::to_string(i), true);
    return R"(,
      {"name": "Bikes", "id": "bikesHost", "active": false, "children": [{"name": "Rig"})" + models + R"(]},
      {"name": "States", "components": [{"type": "PlayerStateManager", "startingHealth": 1500, "BikeControllerObject": "bikesHost",
          "bikes": ["bike0", "bike1", "bike2"], "flyBikes": ["fly0", "fly1", "fly2"], "characterController": "robot",
          "eagleController": "eagle", "robot": "robot", "bikecamera": "bikeCam", "view": "flyCam", "map": "map",
          "cordexData": ["robotStuff"], "bikeData": ["bikeStuff"], "flyControlData": ["flyStuff"]}]},
      {"id": "bikeCam", "name": "BikeCam", "components": [{"type": "BikeCamera"}]},
      {"id": "flyCam", "name": "FlyCam", "components": [{"type": "FlightCamera"}]},
      {"id": "bikeStuff", "name": "BikeStuff", "active": false},
      {"id": "flyStuff", "name": "FlyStuff", "active": false},
      {"id": "zero", "name": "Zero", "components": [{"type": "ZeroCounter"}]})";
}

// Counts how often a bike's healthZeroEvent fires. Describe publishes Count under the name that
// the scene's event entry uses, so the two strings have to match.
class ZeroCounter : public ih::Component {
    IH_OBJECT(ZeroCounter, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ZeroCounter>& t) { t.Op("Count", &ZeroCounter::Count); }
    int count = 0;
    void Count() { ++count; }
};

// Stands in for an enemy and keeps each damage value it is sent, so a test can see the amount, a
// repeated hit or no hit at all.
class RamProbe : public ih::Component {
    IH_OBJECT(RamProbe, ih::Component)
public:
    static void Describe(ih::TypeBuilder<RamProbe>& t) { t.Op("TakeDamage", &RamProbe::TakeDamage); }
    std::vector<float> got;
    void TakeDamage(float d) { got.push_back(d); }
};

class BikeTest : public PlayerWorld {
protected:
    // Both component types are registered before the load because the scene names ZeroCounter and
    // a test adds RamProbe later. The index and the active scene name are also set first, so that
    // they are in place when the components start.
    void Start(int selected, bool tutorialDone = false) {
        ih::Types().Add<ZeroCounter>();
        ih::Types().Add<RamProbe>();
        PlayerStateManager::Selected_Bike_Index = selected;
        world->activeSceneName = ironhawk::GlobalStringsContainer::GAMEPLAY;
        LoadWithTutorial(tutorialDone, BikeScene());
    }
    PlayerStateManager& psm() const { return *PlayerStateManager::Instance(); }
    PlayerHealthBike& health(const ih::Ref<ih::Entity>& e) const { return *e->GetComponent<PlayerHealthBike>(); }
    // The health of every form: robot, eagle, every bike model.
    std::vector<float> All() const {
        // With three models of each kind this gives eight values: robot, eagle, three ground bikes
        // and three flying bikes. Models that were not chosen are included on purpose.
        std::vector<float> out = {kit().currentHealth, jet().currentHealh};
        for (auto* list : {&psm().bikes, &psm().flyBikes})
            for (auto& m : *list) out.push_back(m->GetComponent<PlayerHealthBike>()->currentHealth);
        return out;
    }
    // Takes the value every form must hold, so one form missed by the shared event fails the test
    // even when it is inactive.
    void ExpectInStep(float value) const {
        for (float h : All()) EXPECT_FLOAT_EQ(h, value);
    }
};

TEST_F(BikeTest, TheChosenModelsAreUsedAndEveryFormStartsWithTheSameHealth) {
    Start(2);
    EXPECT_EQ(psm().bike->name(), "bike2");
    EXPECT_EQ(psm().flyBike->name(), "fly2");
    EXPECT_EQ(psm().bikecamera->target.get(), psm().bike.get());
    // The manager's startingHealth of 1500 replaces the maxHealth of 100 that the scene gives the
    // robot and the eagle.
    ExpectInStep(1500);
    EXPECT_EQ(kit().maxHealth, 1500);
    EXPECT_EQ(jet().maxHealth, 1500);
}

TEST_F(BikeTest, AnIndexOutsideTheListsKeepsTheDesignersBikes) {
    // The lists have three entries, so 7 is out of range and nothing is chosen. The scene sets
    // neither bike nor flyBike, which is why the values kept are null.
    Start(7);
    EXPECT_EQ(psm().bike.get(), nullptr);
    EXPECT_EQ(psm().flyBike.get(), nullptr);
}

TEST_F(BikeTest, TheRobotRidesTheBikeFliesTheFlyingBikeAndComesBackAsTheEagle) {
    Start(0);
    robot().SetPositionAndRotation({4, 0, 9}, ih::EulerToQuat({0, 120, 0}));
    // False is passed when the ride starts from the robot; the health test passes true when the
    // player comes down from the flying bike.
    psm().TransFormToBike(false);
    EXPECT_TRUE(Any("Bikes")->activeSelf());
    EXPECT_FALSE(robot().activeSelf());
    EXPECT_EQ(ironhawk::PlayerManager::CurrentPlayer(), psm().bike.get()) << "enemies find the bike";
    EXPECT_NEAR(psm().bike->position().x, 4, 1e-4);
    EXPECT_NEAR(psm().bike->eulerAngles().y, 120, 1e-2);
    EXPECT_TRUE(Any("BikeStuff")->activeSelf());
    EXPECT_FALSE(Any("RobotStuff")->activeSelf());
    EXPECT_EQ(pm()._MiniMap->target.get(), psm().bike.get());

    psm().bike->SetPosition({10, 0, 20});
    psm().TransformToFlyBike();
    // The state is bike for the flying model too, so code that must tell the two apart has to look
    // at the current player instead.
    EXPECT_EQ(pm().playerState, Player::bike);
    EXPECT_EQ(ironhawk::PlayerManager::CurrentPlayer(), psm().flyBike.get());
    EXPECT_EQ(psm().view->Target.get(), psm().flyBike.get());
    EXPECT_TRUE(Any("FlyStuff")->activeSelf());
    EXPECT_FALSE(Any("BikeStuff")->activeSelf());

    psm().flyBike->SetPosition({30, 12, 40});
    psm().TransformToPlayer();
    EXPECT_EQ(pm().playerState, Player::car) << "after the flying bike the player comes back as the eagle";
    EXPECT_TRUE(eagle().activeSelf());
    EXPECT_NEAR(eagle().position().x, 30, 1e-4);
    // The eagle appears at the flying bike's height of 12, without the 3 units it gains when it
    // takes over from the robot.
    EXPECT_NEAR(eagle().position().y, 12, 1e-4);
    EXPECT_FALSE(psm().flyBike->activeSelf());
    EXPECT_FALSE(Any("FlyStuff")->activeSelf());
}

TEST_F(BikeTest, HitsInEveryFormAndAcrossSwitchesLeaveOneHealthValue) {
    Start(1);
    // A hit on the form in play: that form takes it once, the others through the shared event.
    auto hit = [&](ih::Entity* target, const char* message, int32_t damage) {
        world->SendMessage(target, ih::Name::Of(message), damage);
    };
    psm().TransFormToBike(false);
    hit(psm().bike.get(), "ApplyDamage", 50);
    // Each hit is subtracted once from one common value: 1500 - 50 = 1450, then 1425, 1400, 1100
    // and 900. If the form that was hit also answered its own event, it would drop twice and fall
    // out of step.
    ExpectInStep(1450);
    hit(psm().bike.get(), "TakeDamage", 25);
    ExpectInStep(1425);
    psm().TransformToFlyBike();
    hit(psm().flyBike.get(), "ApplyDamage", 25);
    ExpectInStep(1400);
    // Two switches in a row without a hit: the 1400 has to survive both, or the eagle's 300 would
    // not end at 1100.
    psm().TransFormToBike(true);
    psm().TransformToPlayer();
    Run(2);  // the video
    ASSERT_EQ(pm().playerState, Player::car);
    hit(&eagle(), "ApplyDamage", 300);
    ExpectInStep(1100);
    // The robot's hits come through the shooter kit's hook.
    pm().TransformPlayerwithoutVideo();
    kit().TakeDamage(ih::DamageRecord{200, nullptr});
    ExpectInStep(900);
}

TEST_F(BikeTest, ADeadFormStaysDeadAcrossASwitch) {
    Start(0);
    psm().TransFormToBike(false);
    // One hit takes the full 1500. At zero the shared event is not sent, so the other forms keep
    // their health.
    world->SendMessage(psm().bike.get(), "ApplyDamage", int32_t(1500));
    EXPECT_EQ(health(psm().bike).currentHealth, 0);
    psm().TransformToFlyBike();
    EXPECT_EQ(health(psm().flyBike).currentHealth, 0) << "the flying bike takes the bike's health as it is";
    // Health is handed from bike to flying bike, but the zero is not carried on to the eagle,
    // which still has its 1500.
    psm().TransformToPlayer();
    EXPECT_EQ(jet().currentHealh, 1500) << "a bike's death does not reach the others without the event";
}

TEST_F(BikeTest, ABikeAtZeroInvokesItsZeroEventAndOnlyApplyDamageFailsTheLevel) {
    Start(0);
    psm().TransFormToBike(false);
    PlayerHealthBike& h = health(psm().bike);
    // Written straight to the field, so no event goes out and the robot still has 1500 when it is
    // checked below.
    h.currentHealth = 10;
    world->SendMessage(psm().bike.get(), "TakeDamage", int32_t(10));
    EXPECT_EQ(h.currentHealth, 0);
    EXPECT_EQ(Find("Zero")->GetComponent<ZeroCounter>()->count, 1);
    EXPECT_FLOAT_EQ(kit().currentHealth, 1500) << "no shared event at zero";
    EXPECT_EQ(ironhawk::UIManager::instance->uiState, ironhawk::UIState::gamePlay);
    // The bike is already at zero, yet the hit invokes the zero event again, which brings the
    // count to 2. This time the level fails as well, which TakeDamage did not cause.
    world->SendMessage(psm().bike.get(), "ApplyDamage", int32_t(5));
    EXPECT_EQ(Find("Zero")->GetComponent<ZeroCounter>()->count, 2);
    EXPECT_EQ(ironhawk::UIManager::instance->uiState, ironhawk::UIState::levelFail);
}

TEST_F(BikeTest, ABikeRamsEnemiesHardAboveSevenLightlyBelowSixAndNotInBetween) {
    Start(0);
    psm().TransFormToBike(false);
    Frame();
    ih::Entity* enemy = world->CreateEntity("Enemy");
    enemy->SetTag("Enemy");
    auto* probe = enemy->AddComponent<RamProbe>();
    PlayerHealthBike& h = health(psm().bike);
    auto* body = psm().bike->GetComponent<ih::Rigidbody>();
    struct Case {
        float speed;
        std::vector<float> sent;
    };
    // Both limits are strict: 8 is above 7 and sends 100, 3 is below 6 and sends 50, while exactly
    // 7, exactly 6 and 6.5 send nothing.
    for (const Case& c : {Case{8, {100}}, Case{6.5f, {}}, Case{7, {}}, Case{6, {}}, Case{3, {50}}}) {
        SCOPED_TRACE(c.speed);
        // The probe lives through all the cases, so its list is emptied each time; comparing the
        // whole list also catches a hit sent twice.
        probe->got.clear();
        body->SetVelocity({0, 0, c.speed});
        ih::ContactInfo contact;
        contact.entity = enemy;
        // The contact is built by hand and passed in directly, so the speed is exactly the one
        // just set and no physics step can change it.
        h.OnContactStart(contact);
        EXPECT_EQ(probe->got, c.sent);
    }
}

TEST_F(BikeTest, TheBikeCamerasBarsFollowTheRiddenModelsHealth) {
    Start(0);
    ih::Entity* barHolder = world->CreateEntity("Bar");
    auto* bar = barHolder->AddComponent<ih::Image>();
    // The scene gives the camera no bar, so one is attached before the ride starts.
    psm().bikecamera->healthBar = bar;
    psm().TransFormToBike(false);
    world->SendMessage(psm().bike.get(), "ApplyDamage", int32_t(750));
    // 750 of 1500 leaves half health. The bar starts at 1 and moves 0.2 of the way to 0.5 in one
    // step, which gives 0.9.
    EXPECT_NEAR(bar->fillAmount(), 1 - 0.2f * 0.5f, 1e-4) << "a fifth of the way toward half health";
}

}  // namespace
}  // namespace playertest
