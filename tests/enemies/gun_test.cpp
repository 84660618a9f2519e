// The guns that fire at the player: the anti-aircraft emplacement, the battleship turret and
// the truck turret, with real physics casts against the player form. Their range, tilt limits,
// resting aim, shots and the two ways the shots hurt, and how they behave when they or their
// ship die.
#include <gtest/gtest.h>

#include <cmath>

#include "base/sound_manager.h"
#include "enemies/aircraft_enemy_script.h"
#include "enemies/battle_ship_weapon.h"
#include "enemies/boat_script.h"
#include "engine/kits/shooter_character.h"
#include "engine/physics/colliders.h"
#include "fixtures/guard_world.h"
#include "fixtures/log_capture.h"
#include "missions/truck_weapon.h"

namespace guardtest {
namespace {

using ironhawk::AircraftEnemyScript;
using ironhawk::BattleShipWeapon;
using ironhawk::BoatScript;
using ironhawk::TruckWeapon;

// Muzzle flash and ray origin of a gun, ahead of its own collider.
std::string Muzzle(const std::string& id) {
    return R"({"id": ")" + id + R"(.flash", "name": "MuzzleFlash", "active": false, "position": [0, 2, 1.6]},
              {"id": ")" + id + R"(.ray", "name": "RayOrigin", "position": [0, 2, 1.4]})";
}
std::string GunFields(const std::string& id) {
    return R"("muzzleFlash": ")" + id + R"(.flash", "rayOrign": ")" + id + R"(.ray")";
}

// An anti-aircraft gun at the origin; a ship 60 m east with one turret on its deck; a truck
// 60 m west with its gun. Each 30 m range, so one gun engages at a time.
const std::string kGuns = R"(,
    {"name": "AA", "components": [
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 2, 2]},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "AircraftEnemyScript", "health": 10, "distanceToAttack": 30, "minXrot": -60, "maxXrot": 10,
         "deathParticle": "Boom", )" + GunFields("aa") + R"(}],
      "children": [)" + Muzzle("aa") + R"(]},
    {"name": "Ship", "position": [60, 0, 0], "components": [
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [4, 2, 4]},
        {"type": "BoatScript", "health": 100, "distanceToAttack": 30, "deathParticle": "Boom"}],
      "children": [
        {"name": "Turret", "position": [0, 3, 0], "components": [
            {"type": "BattleShipWeapon", "minX": -40, "maxX": 5, )" + GunFields("ship") + R"(}],
          "children": [)" + Muzzle("ship") + R"(]}]},
    {"name": "Truck", "position": [-60, 0, 0], "components": [
        {"type": "TruckScripts", "distanceToAttack": 30}],
      "children": [
        {"name": "Gun", "position": [0, 3, 0], "components": [
            {"type": "TruckWeapon", )" + GunFields("truck") + R"(}],
          "children": [)" + Muzzle("truck") + R"(]}]})";

class Guns : public GuardWorld {
protected:
    // The trucks here stand on their own, outside a convoy.
    fixtures::ExpectedErrors trucksAlone{"outside a TruckScene"};
    Guns() { templates = {{"Boom", SimpleTemplate("Boom", R"({"type": "ParticleEffect"})")}}; }
    void LoadGuns(bool kitPlayer) {
        Load(BaseScene(kGuns, kitPlayer, {0, 0, -20}));
        auto* sm = ironhawk::SoundManager::Instance.get();
        auto* fire = lib->FindAsset<ih::AudioClip>("fire");
        sm->antiAircraftFiring = fire;
        sm->battleShipFiring = fire;
        sm->truckFiring = fire;
        aa = Find("AA")->GetComponent<AircraftEnemyScript>();
        ship = Find("Ship")->GetComponent<BoatScript>();
        turret = Find("Ship/Turret")->GetComponent<BattleShipWeapon>();
        truckGun = Find("Truck/Gun")->GetComponent<TruckWeapon>();
    }
    // Shots of one gun: its firing clip on its own source.
    size_t ShotsBy(const std::string& path) const {
        return Lines({{"ev", "sound"}, {"source", path}, {"op", "oneshot"}, {"clip", "fire"}}).size();
    }
    size_t HitsBy(const std::string& path) const { return Lines({{"ev", "hit"}, {"by", path}}).size(); }
    // Stands the player `d` metres south of the gun, level with it.
    void PlaceAt(const ih::Component* gun, float d) { player()->SetPosition(gun->entity()->position() + ih::Vec3(0, 0, -d)); }
    static float Elevation(const ih::Entity* e) { return glm::degrees(std::asin(e->forward().y)); }

    AircraftEnemyScript* aa = nullptr;
    BoatScript* ship = nullptr;
    BattleShipWeapon* turret = nullptr;
    TruckWeapon* truckGun = nullptr;
};

TEST_F(Guns, StartUpSetsDamageTwoTheSenderAndTheTurretsTakeTheirRangeFromWhatCarriesThem) {
    LoadGuns(true);
    for (ironhawk::EnemyGun* g : {static_cast<ironhawk::EnemyGun*>(aa), static_cast<ironhawk::EnemyGun*>(turret),
                                  static_cast<ironhawk::EnemyGun*>(truckGun)}) {
        EXPECT_EQ(g->damge, 2);
        EXPECT_EQ(g->damage.damageValue, 2);
        EXPECT_EQ(g->damage.sender.get(), g->entity());
        ASSERT_NE(g->aud.get(), nullptr) << "a source is added when the object has none";
        EXPECT_FLOAT_EQ(g->aud->volume, 0.5f);
        EXPECT_FALSE(g->aud->loop);
        EXPECT_FLOAT_EQ(g->distanceToAttack, 30.0f);
    }
    EXPECT_FLOAT_EQ(aa->currentHealth, 10.0f);
    EXPECT_EQ(turret->boat.get(), ship);
    EXPECT_EQ(truckGun->truck.get(), Find("Truck")->GetComponent<ironhawk::TruckScripts>());
}

// In range at exactly distanceToAttack; the first shot comes 1 s after start, then one a
// second (the truck's gun every 2 s).
struct RangeCase {
    const char* gun;
    float distance;
    size_t shots;  // in the first 4.5 s
};

class GunRange : public Guns, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(GunRange, FiresWithinDistanceToAttackAndNotBeyond) {
    LoadGuns(false);
    const RangeCase c = GetParam();
    ironhawk::EnemyGun* gun = Find(c.gun)->GetComponent<ironhawk::EnemyGun>();
    PlaceAt(gun, c.distance);
    Frame();
    EXPECT_EQ(gun->shootTrue, c.shots > 0);
    Run(4.5);
    EXPECT_EQ(ShotsBy(c.gun), c.shots);
    EXPECT_EQ(player()->GetComponent<DamageProbe>()->received, std::vector<int32_t>(c.shots, 2))
        << "a form without the shooter kit gets \"ApplyDamage\" 2 per hit";
    EXPECT_EQ(HitsBy(c.gun), c.shots);
}

INSTANTIATE_TEST_SUITE_P(Guns, GunRange,
                         ::testing::Values(RangeCase{"AA", 30.0f, 4}, RangeCase{"AA", 30.05f, 0},
                                           RangeCase{"Ship/Turret", 30.0f, 4}, RangeCase{"Ship/Turret", 30.05f, 0},
                                           RangeCase{"Truck/Gun", 30.0f, 2}, RangeCase{"Truck/Gun", 30.05f, 0}));

TEST_F(Guns, AHitOnTheRobotGoesThroughTheShooterKitWithTheGunsDamageRecord) {
    LoadGuns(true);
    PlaceAt(aa, 20);
    Run(1.1);
    auto* robot = player()->GetComponent<ih::ShooterCharacter>();
    EXPECT_FLOAT_EQ(robot->currentHealth, 98.0f);
    const auto hits = Lines({{"ev", "hit"}, {"by", "AA"}});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["target"], "Player");
    EXPECT_EQ(hits[0]["damage"], 2);
    // The shot also flashes the muzzle for 0.4 s and puts a pooled bullet at the flash.
    EXPECT_TRUE(Find("AA/MuzzleFlash"));
    ASSERT_EQ(pool()->bullets.size(), 0u);
    std::vector<ih::Entity*> bullets;
    for (ih::Entity* e : world->entities())
        if (e->IsAlive() && e->name() == "Bullet" && e->activeSelf()) bullets.push_back(e);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_LT(glm::distance(bullets[0]->position(), Any("AA/MuzzleFlash")->position()), 0.5f);
    Run(0.45);
    EXPECT_FALSE(Any("AA/MuzzleFlash")->activeSelf());
}

TEST_F(Guns, ALineThatHitsSomethingElseFlashesAndSoundsButHurtsNoOneAndOneThatHitsNothingDoesNothing) {
    LoadGuns(false);
    PlaceAt(aa, 20);
    ih::Entity* wall = world->CreateEntity("Wall");
    wall->SetPosition({0, 1, -10});
    wall->AddComponent<ih::BoxCollider>()->size = {6, 4, 0.5f};
    Run(1.1);
    EXPECT_EQ(ShotsBy("AA"), 1u);
    EXPECT_TRUE(Any("AA/MuzzleFlash")->activeSelf());
    EXPECT_TRUE(player()->GetComponent<DamageProbe>()->received.empty());

    world->DestroyImmediate(wall);
    aa->layermask = 0;  // the cast can hit nothing
    Run(1);
    EXPECT_EQ(ShotsBy("AA"), 1u) << "no sound, no flash, no bullet";
    EXPECT_FALSE(Any("AA/MuzzleFlash")->activeSelf());
}

// The tilt is the elevation of the gun's forward direction, limited by its limits; the truck
// turret's are -10..10. Negative x angles tilt a gun upward.
struct TiltCase {
    const char* gun;
    float elevation;  // of the player, seen from the gun
    float want;
};

class GunTilt : public Guns, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(GunTilt, TurnsToThePlayerAndTiltsWithinItsLimits) {
    LoadGuns(false);
    const TiltCase c = GetParam();
    ih::Entity* gun = Find(c.gun);
    const ih::Vec3 at = gun->position();
    const float d = 8;  // horizontally: in range also when steep
    player()->SetPosition(at + ih::Vec3(-d * 0.6f, d * std::tan(glm::radians(c.elevation)), -d * 0.8f));
    Frame();
    EXPECT_TRUE(gun->GetComponent<ironhawk::EnemyGun>()->shootTrue);
    EXPECT_NEAR(Elevation(gun), c.want, 0.05f);
    const ih::Vec3 f = gun->forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), glm::degrees(std::atan2(-0.6f, -0.8f)), 0.05f)
        << "it still turns to the player";
}

INSTANTIATE_TEST_SUITE_P(Guns, GunTilt,
                         ::testing::Values(TiltCase{"Truck/Gun", 5, 5}, TiltCase{"Truck/Gun", 20, 10},
                                           TiltCase{"Truck/Gun", -15, -10}, TiltCase{"AA", 45, 45},
                                           TiltCase{"AA", 70, 60}, TiltCase{"AA", -20, -10},
                                           TiltCase{"Ship/Turret", 30, 30}, TiltCase{"Ship/Turret", 50, 40},
                                           TiltCase{"Ship/Turret", -8, -5}));

TEST_F(Guns, OutOfRangeTheTurretsFaceTheWorldPointZeroZeroOneAndTheAntiAircraftGunItsForwardAsAPoint) {
    LoadGuns(false);
    player()->SetPosition({0, 0, -500});
    aa->entity()->SetPosition({10, 0, 10});
    aa->entity()->SetEulerAngles({0, 90, 0});  // forward (1, 0, 0)
    Frame();
    EXPECT_FALSE(aa->shootTrue);
    EXPECT_FALSE(turret->shootTrue);
    const ih::Vec3 toPoint = glm::normalize(ih::Vec3(0, 0, 1) - turret->entity()->position());
    EXPECT_LT(glm::distance(turret->entity()->forward(), toPoint), 1e-3f);
    EXPECT_LT(glm::distance(aa->entity()->forward(), glm::normalize(ih::Vec3(1, 0, 0) - ih::Vec3(10, 0, 10))), 1e-3f);
    Run(3);
    EXPECT_EQ(Shots(), 0u);
}

TEST_F(Guns, AnEngagedAntiAircraftGunStillFiresOnceWhileItDiesAndItsCallbackRunsOnce) {
    LoadGuns(false);
    int deaths = 0;
    aa->OnDeadCallerAction(ih::Callback<>::Lambda(nullptr, [&] { ++deaths; }));
    PlaceAt(aa, 20);
    Run(1.5);
    ASSERT_EQ(ShotsBy("AA"), 1u);
    const ih::Ref<ih::Entity> gun = aa->entity();
    world->SendMessage(gun.get(), "TakeDamage", int32_t(10));  // 10 health: dead at once
    EXPECT_TRUE(aa->isDead);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Lines({{"ev", "sound"}, {"source", "AA"}, {"clip", "blast"}}).size(), 1u);
    EXPECT_FLOAT_EQ(aa->aud->volume, 1.0f);
    EXPECT_EQ(aa->aud->priority, 0);
    EXPECT_TRUE(Find("AA/Boom")) << "the death effect is a child of the gun";
    world->SendMessage(gun.get(), "TakeDamage", int32_t(10));
    EXPECT_EQ(deaths, 1) << "a further hit does nothing";

    player()->SetPosition({0, 0, -500});  // its aim is frozen: it does not see the player leave
    Run(0.6);
    EXPECT_EQ(ShotsBy("AA"), 2u) << "the repeating shot 1 s after the last";
    EXPECT_TRUE(gun);
    Run(0.25);
    EXPECT_FALSE(gun) << "removed 0.8 s after its death";
    EXPECT_EQ(deaths, 1);
}

TEST_F(Guns, ASunkShipsTurretFallsSilentAtOnceEvenBeforeItsNextAim) {
    LoadGuns(false);
    int sunk = 0;
    ship->OnDeadCallerAction(ih::Callback<>::Lambda(nullptr, [&] { ++sunk; }));
    PlaceAt(turret, 20);
    Run(1.1);
    ASSERT_EQ(ShotsBy("Ship/Turret"), 1u);
    ASSERT_TRUE(turret->shootTrue);

    const ih::Ref<ih::Entity> hull = ship->entity();
    const ih::Ref<ih::Entity> gun = turret->entity();
    world->SendMessage(hull.get(), "TakeDamage", int32_t(100));
    EXPECT_TRUE(ship->isDead);
    EXPECT_EQ(sunk, 1);
    EXPECT_EQ(Lines({{"ev", "sound"}, {"source", "Ship"}, {"clip", "blast"}}).size(), 1u);
    turret->Shoot();  // the repeating shot due before the turret's next aim
    EXPECT_EQ(ShotsBy("Ship/Turret"), 1u);
    Frame();
    EXPECT_FALSE(turret->shootTrue);
    Run(0.1);
    EXPECT_FALSE(hull) << "removed 0.08 s after it sank";
    EXPECT_FALSE(gun) << "with its turret";
    EXPECT_EQ(ShotsBy("Ship/Turret"), 1u);
    EXPECT_EQ(sunk, 1);
}

// The repeating shot outlives a switched-off object (a scenario that ended switches its guns
// off before they are removed); a switched-off gun stays silent all the same.
TEST_F(Guns, ASwitchedOffGunDoesNotFire) {
    LoadGuns(false);
    PlaceAt(aa, 20);
    Run(1.1);
    ASSERT_EQ(ShotsBy("AA"), 1u);
    aa->entity()->SetActive(false);
    Run(2);
    EXPECT_EQ(ShotsBy("AA"), 1u);
    EXPECT_EQ(player()->GetComponent<DamageProbe>()->received.size(), 1u);
    EXPECT_TRUE(Lines({{"ev", "log"}, {"level", "warning"}}).empty());
}

TEST_F(Guns, ADeadTrucksGunNeverFires) {
    LoadGuns(false);
    PlaceAt(truckGun, 20);
    Frame();
    ASSERT_TRUE(truckGun->shootTrue);
    truckGun->truck->isDead = true;
    Run(3);
    EXPECT_FALSE(truckGun->shootTrue);
    EXPECT_EQ(ShotsBy("Truck/Gun"), 0u);
}

TEST_F(Guns, AMissingShipOrTruckIsAnErrorAndLeavesTheTurretSilent) {
    fixtures::ExpectedErrors expected{"stays silent"};
    LoadGuns(false);
    ih::Entity* lone = world->CreateEntity("LoneTurret");
    lone->SetActive(false);
    ih::Entity* ray = world->CreateEntity("Ray", lone);
    ray->SetLocalPosition({0, 2, 1.4f});
    auto* t = lone->AddComponent<BattleShipWeapon>();
    t->rayOrign = ray;
    lone->SetActive(true);
    EXPECT_EQ(Lines({{"ev", "log"}, {"level", "error"},
                     {"msg", "LoneTurret: a battleship turret without a BoatScript above it stays silent"}})
                  .size(),
              1u);
    PlaceAt(t, 10);
    Run(2.5);
    EXPECT_EQ(ShotsBy("LoneTurret"), 0u);
}

}  // namespace
}  // namespace guardtest
