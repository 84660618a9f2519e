// The weapon launcher kit: projectiles fly ahead, damage what they hit once and go; weapons
// launch at their own rates, switch round, and show their crosshair and HUD while current.
#include <gtest/gtest.h>

#include "engine/kits/launcher_controller.h"
#include "engine/kits/launcher_projectile.h"
#include "engine/kits/launcher_weapon.h"
#include "kit_fixtures.h"

namespace kittest {
namespace {

// The eagle 20 m up facing +Z with a body of its own, a nose in front of its launchers that
// their projectiles pass through, two launchers, and a target 30 m ahead.
constexpr const char* kScene = R"({"entities": [
    {"name": "Eagle", "position": [0, 20, 0], "components": [
        {"type": "Rigidbody", "useGravity": false},
        {"type": "BoxCollider", "size": [2, 1, 3]},
        {"type": "LauncherController"}],
     "children": [
        {"name": "Nose", "position": [0, 0, 2.5], "components": [{"type": "BoxCollider", "size": [2, 2, 0.5]}]},
        {"name": "Guns", "position": [0, 0, 1], "components": [
            {"type": "WeaponLauncher", "fireRate": 4, "damage": 25, "speed": 60, "crosshair": "x0", "hud": "h0"}]},
        {"name": "Rockets", "position": [0, -0.5, 1], "components": [
            {"type": "WeaponLauncher", "fireRate": 1, "damage": 100, "speed": 40, "lifetime": 1,
             "crosshair": "x1", "hud": "h1", "showHud": false}]}]},
    {"name": "Hud", "children": [
        {"name": "X0", "id": "x0"}, {"name": "H0", "id": "h0"}, {"name": "X1", "id": "x1"}, {"name": "H1", "id": "h1"}]},
    {"name": "Target", "position": [0, 20, 30], "components": [
        {"type": "BoxCollider", "size": [4, 4, 2]}, {"type": "DamageTaker"}]}]})";

class Launcher : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        Load(kScene);
        controller = Get<LauncherController>("Eagle");
        target = Get<DamageTaker>("Target");
        Frames(1);
    }
    LauncherController* controller = nullptr;
    DamageTaker* target = nullptr;
};

TEST_F(Launcher, AProjectileHitsItsTargetSendsDamageOnceAndGoes) {
    ASSERT_EQ(controller->launchers.size(), 2u) << "found below the controller";
    ASSERT_TRUE(controller->Launch());
    Ref<LauncherProjectile> shot = controller->current()->lastProjectile();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->owner.get(), Find("Eagle"));
    const bool gone = RunUntil(2, [&] { return !shot; });
    ASSERT_TRUE(gone) << "removed after the hit";
    EXPECT_EQ(target->ints, std::vector<int32_t>{25});
    EXPECT_LT(world.time().time, 30.0 / 60 + 0.1) << "flew at its speed";
    Seconds(1);
    EXPECT_EQ(target->ints.size(), 1u) << "once";
}

TEST_F(Launcher, EachWeaponLaunchesAtItsOwnRate) {
    int launched = 0;
    for (int i = 0; i < 120; ++i) {  // the fire button held for 2 s
        launched += controller->Launch();
        Frames(1);
    }
    EXPECT_NEAR(launched, 8, 1);
    Seconds(1);
    EXPECT_EQ(target->ints, std::vector<int32_t>(launched, 25)) << "every one hit once";

    target->ints.clear();
    launched = 0;
    for (int i = 0; i < 120; ++i) {
        launched += controller->LaunchWeapon(1);
        Frames(1);
    }
    EXPECT_NEAR(launched, 2, 1);
    Seconds(1);
    EXPECT_EQ(target->ints, std::vector<int32_t>(launched, 100));
    EXPECT_FALSE(controller->LaunchWeapon(2));
    EXPECT_FALSE(controller->LaunchWeapon(-1));
}

TEST_F(Launcher, AnUnspentProjectileGoesAfterItsLifetime) {
    Find("Target")->SetActive(false);
    ASSERT_TRUE(controller->LaunchWeapon(1));
    Ref<LauncherProjectile> shot = controller->launchers[1]->lastProjectile();
    Seconds(0.9f);
    EXPECT_TRUE(shot);
    Seconds(0.2f);
    EXPECT_FALSE(shot);
}

TEST_F(Launcher, TheCurrentWeaponShowsItsCrosshairAndHud) {
    auto shown = [&](const char* path) { return Find("Hud")->Find(path)->activeSelf(); };
    EXPECT_TRUE(shown("X0"));
    EXPECT_TRUE(shown("H0"));
    EXPECT_FALSE(shown("X1"));
    controller->SwitchToNext();
    Frames(1);
    EXPECT_EQ(controller->currentIndex, 1);
    EXPECT_FALSE(shown("X0"));
    EXPECT_FALSE(shown("H0"));
    EXPECT_TRUE(shown("X1"));
    EXPECT_FALSE(shown("H1")) << "its HUD flag is off";
    controller->SetCrosshair(false);
    Frames(1);
    EXPECT_FALSE(shown("X1"));
    controller->SwitchToNext();
    Frames(1);
    EXPECT_EQ(controller->currentIndex, 0) << "round the end";
    EXPECT_TRUE(shown("X0"));
    Find("Eagle")->SetActive(false);  // another form: nothing of it shows
    EXPECT_FALSE(shown("X0"));
    EXPECT_FALSE(shown("H0"));
}

TEST_F(Launcher, ACrosshairBothWeaponsShareStaysShownWithoutFlickering) {
    ih::Entity* shared = Find("Hud")->Find("X0");
    for (auto& l : controller->launchers) l->crosshair = shared;
    for (int index : {0, 1}) {
        controller->currentIndex = index;
        int changes = 0;
        bool last = shared->activeSelf();
        for (int i = 0; i < 5; ++i) {
            Frames(1);
            changes += shared->activeSelf() != last;
            last = shared->activeSelf();
        }
        EXPECT_TRUE(shared->activeSelf()) << "weapon " << index;
        EXPECT_EQ(changes, 0) << "weapon " << index;
    }
}

// A projectile template with a look of its own; the launcher gives it its numbers.
TEST_F(Launcher, ALauncherCopiesItsProjectileTemplate) {
    std::vector<std::string> errors;
    ASSERT_TRUE(lib.AddTemplate("Rocket",
                                json::parse(R"({"entities": [{"name": "Rocket", "components": [
        {"type": "LauncherProjectile", "speed": 1, "damage": 1}], "children": [{"name": "Trail"}]}]})"),
                                "templates/Rocket.json", errors));
    Load(R"({"entities": [
        {"name": "Pod", "components": [{"type": "LauncherController"}], "children": [
            {"name": "Tube", "components": [{"type": "WeaponLauncher", "projectile": "Rocket", "damage": 70,
                                             "speed": 50}]}]},
        {"name": "Tank", "position": [0, 0, 20], "components": [
            {"type": "BoxCollider", "size": [3, 3, 3]}, {"type": "DamageTaker"}]}]})");
    Frames(1);
    ASSERT_TRUE(Get<LauncherController>("Pod")->Launch());
    Entity* rocket = world.Find("Rocket");
    ASSERT_TRUE(rocket);
    ASSERT_TRUE(rocket->Find("Trail"));
    EXPECT_FLOAT_EQ(rocket->GetComponent<LauncherProjectile>()->speed, 50);
    Seconds(1);
    EXPECT_EQ(Get<DamageTaker>("Tank")->ints, std::vector<int32_t>{70});
    EXPECT_FALSE(world.Find("Rocket"));
}

}  // namespace
}  // namespace kittest
