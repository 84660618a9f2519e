// The shooter kit: the character walks by the joystick relative to its camera, takes damage
// records and reports them, dies at 0; its gun fires at its rate and damages what is in
// front unless a wall is in between; items equip into the hand; melee hit boxes strike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kits/shooter_camera.h"
#include "engine/kits/shooter_character.h"
#include "engine/kits/shooter_gun.h"
#include "engine/kits/shooter_items.h"
#include "engine/kits/shooter_manager.h"
#include "engine/kits/shooter_melee.h"
#include "kit_fixtures.h"

namespace kittest {
namespace {

// Reports of the character, as text.
class Reports : public Component, public ShooterListener {
    IH_OBJECT(Reports, Component)
public:
    static void Describe(TypeBuilder<Reports>&) {}
    std::vector<std::string> seen;
    void OnMeleeAttack(MeleeKind k) override {
        seen.push_back(k == MeleeKind::Weak ? "weak" : "strong");
    }
    void OnPowerUp(const Vec3&) override { seen.push_back("powerup"); }
    void OnSprint(const Vec3&, bool on) override {
        seen.push_back(on ? "sprint on" : "sprint off");
    }
    void OnJumpStart(const Vec3&) override { seen.push_back("jump"); }
    void OnLanding(const Vec3&) override { seen.push_back("land"); }
    void OnAirborne(const Vec3&, bool up) override { seen.push_back(up ? "airborne" : "grounded"); }
};

// The game's side of the after-hit hook.
class HitHook : public Component {
    IH_OBJECT(HitHook, Component)
public:
    static void Describe(TypeBuilder<HitHook>&) {}
    std::vector<float> hits;
    int deaths = 0;
    void OnHit(float d) { hits.push_back(d); }
    void OnDead() { ++deaths; }
};

// A civilian-like object that recognises a melee hit box entering its trigger.
class Recogniser : public Component {
    IH_OBJECT(Recogniser, Component)
public:
    static void Describe(TypeBuilder<Recogniser>&) {}
    int hitBoxes = 0;
    void OnTriggerEntry(Component& other) override {
        if (MeleeHitBox::Of(other)) ++hitBoxes;
    }
};

// The robot: feet at the origin facing +Z, a kinematic body with a capsule, a camera straight
// behind it at head height, a gun in its hand, two items, and a fist hit box.
std::string RobotScene(const std::string& extra) {
    return std::string(R"({"entities": [)") + kFloor + R"(,
        {"name": "Camera", "id": "cam", "position": [0, 1.6, -4]},
        {"name": "Robot", "id": "robot", "components": [
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
            {"type": "ShooterCharacter", "camera": "cam", "meleeHitBoxes": ["fist"]},
            {"type": "Reports"},
            {"type": "HitHook"},
            {"type": "ShooterManager", "aimCamera": "cam"},
            {"type": "ItemManager", "items": ["pistol", "rifle"]}],
         "children": [
            {"name": "Pistol", "id": "pistol", "position": [0.3, 1.4, 0.5], "components": [
                {"type": "ShooterGun", "damage": 17, "fireRate": 5, "range": 60}]},
            {"name": "Rifle", "id": "rifle", "position": [0.3, 1.4, 0.5], "components": [
                {"type": "ShooterGun", "damage": 40, "fireRate": 2}]},
            {"name": "Fist", "position": [0, 1, 0.9], "components": [
                {"type": "SphereCollider", "radius": 0.4, "isTrigger": true},
                {"type": "MeleeHitBox", "id": "fist", "damage": 5}]}]})" +
           extra + "]}";
}

class Shooter : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        Types().Add<Reports>();
        Types().Add<HitHook>();
        Types().Add<Recogniser>();
    }
    void LoadRobot(const std::string& extra = "") {
        Load(RobotScene(extra));
        robot = Find("Robot");
        character = robot->GetComponent<ShooterCharacter>();
        reports = robot->GetComponent<Reports>();
        manager = robot->GetComponent<ShooterManager>();
        Frames(1);
    }
    Entity* robot = nullptr;
    ShooterCharacter* character = nullptr;
    Reports* reports = nullptr;
    ShooterManager* manager = nullptr;
};

TEST_F(Shooter, TheCharacterWalksByTheJoystickRelativeToItsCamera) {
    LoadRobot();
    EXPECT_EQ(ShooterCharacter::current.get(), character);
    Find("Camera")->SetEulerAngles({0, 90, 0});  // the camera looks along +X
    struct Case {
        float h, v;
        Vec3 dir;
        float yaw;
    } cases[] = {{0, 1, {1, 0, 0}, 90}, {1, 0, {0, 0, -1}, 180}, {0, -1, {-1, 0, 0}, 270}};
    for (const Case& c : cases) {
        const Vec3 start = robot->position();
        input->SetAxis("Horizontal", c.h);
        input->SetAxis("Vertical", c.v);
        Seconds(1);
        const Vec3 moved = robot->position() - start;
        EXPECT_NEAR(glm::dot(moved, c.dir), character->walkSpeed, 0.2f) << c.h << "," << c.v;
        EXPECT_NEAR(glm::length(moved - c.dir * glm::dot(moved, c.dir)), 0, 0.05f) << "straight";
        EXPECT_NEAR(robot->position().y, 0, 1e-3f) << "on the floor";
        EXPECT_NEAR(DeltaAngle(robot->eulerAngles().y, c.yaw), 0, 0.5f) << "faces where it walks";
    }
    input->SetAxis("Horizontal", 0);
    input->SetAxis("Vertical", 0);
    Frames(2);
    const Vec3 rest = robot->position();
    Seconds(0.5f);
    EXPECT_EQ(robot->position(), rest) << "released stick, standing";
    EXPECT_TRUE(character->isGrounded());
}

TEST_F(Shooter, TheCharacterStopsAtAWallAndSprintsFaster) {
    LoadRobot(R"(, {"name": "Wall", "position": [0, 1.5, 3], "components": [
        {"type": "BoxCollider", "size": [10, 3, 1]}]})");
    input->SetAxis("Vertical", 1);
    Seconds(2);
    EXPECT_NEAR(robot->position().z, 2.5f - character->radius, 0.1f) << "short of the wall's face";
    input->SetAxis("Vertical", -1);
    character->StartSprint();
    const float z = robot->position().z;
    Seconds(1);
    EXPECT_NEAR(z - robot->position().z, character->sprintSpeed, 0.25f);
}

TEST_F(Shooter, DamageRecordsLowerHealthReachTheHookAndKillAtZero) {
    LoadRobot();
    auto* hook = robot->GetComponent<HitHook>();
    character->onHitApplied.Add(Callback<float>::Bind(hook, &HitHook::OnHit));
    character->onDead.Add(Callback<>::Bind(hook, &HitHook::OnDead));
    Entity* sender = world.CreateEntity("Guard");
    DamageRecord d;
    d.damageValue = 30;
    d.sender = sender;
    struct Step {
        int32_t damage;
        float health;
        bool dead;
        size_t hooked;
    } steps[] = {{30, 70, false, 1}, {-5, 70, false, 1}, {0, 70, false, 2},
                 {60, 10, false, 3}, {10, 0, true, 4},   {10, 0, true, 4}};
    for (const Step& s : steps) {
        d.damageValue = s.damage;
        character->TakeDamage(d);
        EXPECT_FLOAT_EQ(character->currentHealth, s.health) << s.damage;
        EXPECT_EQ(character->isDead(), s.dead) << s.damage;
        EXPECT_EQ(hook->hits.size(), s.hooked) << s.damage;
    }
    EXPECT_EQ(hook->hits, (std::vector<float>{30, 0, 60, 10}));
    EXPECT_EQ(hook->deaths, 1);
    EXPECT_EQ(character->lastDamage().sender.get(), sender);

    // Dead: it neither walks, jumps nor attacks.
    input->SetAxis("Vertical", 1);
    const Vec3 at = robot->position();
    Seconds(0.5f);
    EXPECT_EQ(robot->position(), at);
    EXPECT_FALSE(character->Jump());
    EXPECT_FALSE(character->WeakAttack());

    // Given health again by the game, it is alive and takes hits.
    character->currentHealth = 100;
    d.damageValue = 1;
    character->TakeDamage(d);
    EXPECT_FLOAT_EQ(character->currentHealth, 99);
    // A hit that overshoots still ends at 0.
    d.damageValue = 500;
    character->TakeDamage(d);
    EXPECT_FLOAT_EQ(character->currentHealth, 0);
    EXPECT_EQ(hook->deaths, 2);
}

TEST_F(Shooter, MovesAreReportedToTheListener) {
    LoadRobot();
    ASSERT_TRUE(character->Jump());
    EXPECT_FALSE(character->Jump()) << "not in the air";
    ASSERT_TRUE(RunUntil(3, [&] { return character->isGrounded(); }));
    character->SetSprint(true);
    character->SetSprint(true);
    character->SetSprint(false);
    ASSERT_TRUE(character->WeakAttack());
    EXPECT_FALSE(character->StrongAttack()) << "one attack at a time";
    Seconds(character->weakAttackTime + 0.1f);
    EXPECT_TRUE(character->StrongAttack());
    character->PowerUp();
    EXPECT_EQ(reports->seen,
              (std::vector<std::string>{"jump", "airborne", "grounded", "land", "sprint on",
                                        "sprint off", "weak", "strong", "powerup"}));
}

TEST_F(Shooter, WalkingOffALedgeIsAirborneUntilItLands) {
    Load(std::string(R"({"entities": [
        {"name": "Ledge", "position": [0, 1.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},)") +
         kFloor + R"(,
        {"name": "Robot", "position": [0, 2, 0], "components": [
            {"type": "ShooterCharacter"}, {"type": "Reports"}]}]})");
    auto* c = Get<ShooterCharacter>("Robot");
    auto* r = Get<Reports>("Robot");
    input->SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil(3, [&] { return !r->seen.empty() && r->seen.back() == "land"; }));
    EXPECT_EQ(r->seen, (std::vector<std::string>{"airborne", "grounded", "land"}));
    EXPECT_NEAR(c->entity()->position().y, 0, 1e-3f);
    EXPECT_GT(c->entity()->position().z, 2);
}

// Narrow: a shot along the muzzle's own line (0.3 m to the side) misses it; one toward where
// the camera looks, past the robot's own body, hits.
constexpr const char* kSoldier = R"(, {"name": "Soldier", "position": [0, 1, 10], "components": [
    {"type": "BoxCollider", "size": [0.4, 2, 0.4]}, {"type": "DamageTaker"}]})";

TEST_F(Shooter, TheGunFiresAtItsRateAndTheTargetInFrontTakesItsDamage) {
    LoadRobot(kSoldier);
    auto* soldier = Get<DamageTaker>("Soldier");
    auto* pistol = Get<ShooterGun>("Robot/Pistol");
    manager->SetRightHandWeapon(Find("Robot/Pistol"));
    ASSERT_EQ(manager->rightHandWeapon(), pistol);
    manager->StartShooting();
    Seconds(2);
    manager->StopShooting();
    Seconds(0.5f);
    EXPECT_NEAR(double(pistol->shots()), 2 * pistol->fireRate, 1);
    EXPECT_EQ(soldier->ints, std::vector<int32_t>(pistol->shots(), 17))
        << "every shot, through the robot";
    EXPECT_TRUE(soldier->floats.empty());
    const auto shots = Events("shot");
    ASSERT_EQ(shots.size(), size_t(pistol->shots()));
    EXPECT_EQ(shots[0], (ojson{{"gun", "Robot/Pistol"}, {"hit", "Soldier"}}));

    // The other gun, through the item manager: equip item 1 into area 0 at slot 1.
    auto* items = robot->GetComponent<ItemManager>();
    ASSERT_TRUE(items->EquipItemToArea(1, 0, 1));
    EXPECT_EQ(items->CurrentItem(0), Find("Robot/Rifle"));
    ASSERT_TRUE(items->EquipCurrentItemToArea(0));
    EXPECT_EQ(manager->rightHandWeapon(), Get<ShooterGun>("Robot/Rifle"));
    soldier->ints.clear();
    EXPECT_TRUE(manager->Shoot());
    EXPECT_FALSE(manager->Shoot()) << "not ready again within the frame";
    EXPECT_EQ(soldier->ints, std::vector<int32_t>{40});

    manager->Unequip();
    EXPECT_FALSE(manager->Shoot());
}

TEST_F(Shooter, AWallBetweenBlocksTheShot) {
    LoadRobot(std::string(kSoldier) + R"(, {"name": "Wall", "position": [0, 1.5, 5], "components": [
        {"type": "BoxCollider", "size": [4, 3, 0.5]}]})");
    manager->SetRightHandWeapon(Find("Robot/Pistol"));
    manager->StartShooting();
    Seconds(1);
    EXPECT_TRUE(Get<DamageTaker>("Soldier")->ints.empty());
    const auto shots = Events("shot");
    ASSERT_FALSE(shots.empty());
    for (const ojson& s : shots) EXPECT_EQ(s["hit"], "Wall");

    // Nothing at all in the way: the shot is traced with no hit.
    Find("Wall")->SetActive(false);
    Find("Soldier")->SetActive(false);
    manager->StopShooting();
    Seconds(0.5f);
    ASSERT_TRUE(manager->Shoot());
    EXPECT_EQ(Events("shot").back(), (ojson{{"gun", "Robot/Pistol"}, {"hit", nullptr}}));
}

TEST_F(Shooter, ItemAndWeaponCallsWithBadInputChangeNothing) {
    LoadRobot();
    auto* items = robot->GetComponent<ItemManager>();
    EXPECT_FALSE(items->EquipItemToArea(2, 0, 0)) << "no item 2";
    EXPECT_FALSE(items->EquipItemToArea(-1, 0, 0));
    EXPECT_FALSE(items->EquipItemToArea(0, -1, 0));
    EXPECT_FALSE(items->EquipItemToArea(0, 0, ItemManager::kMaxSlots));
    EXPECT_FALSE(items->EquipItemToArea(0, ItemManager::kMaxAreas, 0));
    EXPECT_FALSE(items->EquipCurrentItemToArea(0)) << "nothing equipped yet";
    EXPECT_EQ(items->CurrentSlot(0), -1);
    manager->SetRightHandWeapon(Find("Robot/Rifle"));
    manager->SetRightHandWeapon(nullptr);
    manager->SetRightHandWeapon(Find("Camera"));  // no gun on it
    EXPECT_EQ(manager->rightHandWeapon(), Get<ShooterGun>("Robot/Rifle"));
}

TEST_F(Shooter, TheMeleeHitBoxIsOnOnlyDuringAnAttackAndStrikesOncePerAttack) {
    LoadRobot(R"(, {"name": "Civilian", "position": [0, 1, 1.3], "components": [
        {"type": "BoxCollider", "size": [0.6, 2, 0.6]}, {"type": "DamageTaker"}, {"type": "Recogniser"}]})");
    auto* civ = Get<DamageTaker>("Civilian");
    auto* seen = Get<Recogniser>("Civilian");
    auto* fist = Get<MeleeHitBox>("Robot/Fist");
    Seconds(0.5f);
    EXPECT_FALSE(fist->active());
    EXPECT_EQ(seen->hitBoxes, 0) << "switched off between attacks";
    ASSERT_TRUE(character->WeakAttack());
    EXPECT_TRUE(fist->active());
    Seconds(character->weakAttackTime + 0.1f);
    EXPECT_FALSE(fist->active());
    EXPECT_EQ(seen->hitBoxes, 1);
    EXPECT_EQ(civ->ints, std::vector<int32_t>{5});
    ASSERT_TRUE(character->StrongAttack());
    Seconds(character->strongAttackTime + 0.1f);
    EXPECT_EQ(seen->hitBoxes, 2);
    EXPECT_EQ(civ->ints, (std::vector<int32_t>{5, 5}));
}

TEST_F(Shooter, TheCameraTurnsByTheRightStickAndComesInFrontOfWalls) {
    LoadRobot(R"(, {"name": "View", "components": [{"type": "ShooterCamera", "target": "robot",
        "distance": 4, "pivotHeight": 1.5, "shoulder": 0, "lookSpeed": 90, "damping": 0}]})");
    Entity* view = Find("View");
    auto* cam = view->GetComponent<ShooterCamera>();
    Frames(1);
    const Vec3 pivot = robot->position() + Vec3(0, 1.5f, 0);
    EXPECT_NEAR(glm::distance(view->position(), pivot - view->forward() * 4.f), 0, 1e-3f)
        << "behind the pivot";
    EXPECT_NEAR(DeltaAngle(view->eulerAngles().y, 0), 0, 0.01f) << "the robot's heading";
    EXPECT_GT(glm::dot(view->forward(), Vec3(0, 0, 1)), 0.9f);

    input->SetAxis("H1", 1);
    input->SetAxis("V1", 1);
    Seconds(0.5f);
    input->SetAxis("H1", 0);
    input->SetAxis("V1", 0);
    EXPECT_NEAR(cam->yaw(), 45, 1);
    EXPECT_FLOAT_EQ(cam->pitch(), cam->minPitch) << "looked up as far as it goes";

    // A wall behind the pivot along the view line: the camera stays on the near side.
    cam->SetView(0, 0);
    Load(R"({"entities": [{"name": "Back", "position": [0, 1.5, -2], "components": [
        {"type": "BoxCollider", "size": [6, 4, 0.2]}]}]})");
    Frames(2);
    EXPECT_GT(view->position().z, -1.9f);
    EXPECT_LT(view->position().z, robot->position().z);
}

}  // namespace
}  // namespace kittest
