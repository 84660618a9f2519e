// The robot's combat effects and gun list on the shooter kit, and the enemies' two bullet
// effects: the tracer and the pooled bullet that homes on the player and goes back to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "enemies/bullet_scripts.h"
#include "enemies/pool_man.h"
#include "engine/kits/shooter_manager.h"
#include "engine/render/texture.h"
#include "fixtures/guard_world.h"
#include "player/cordex_custom_effects.h"

namespace guardtest {
namespace {

using ironhawk::BulletEffectScript;
using ironhawk::CordexCustomEffects;
using ironhawk::CustomBulletScript;

// A robot with two guns (the first in the hand at load), four limbs, a sprint effect and the
// HUD's weapon icon; its effect templates end themselves after 0.5 s.
const char* kRobot = R"(,
  {"id": "robot", "name": "Robot", "position": [5, 0, -30], "components": [
      {"type": "ShooterCharacter", "maxHealth": 100, "meleeHitBoxes": []},
      {"type": "ShooterManager", "id": "robot.shooter", "startWeapon": "gun0"},
      {"type": "CordexCustomEffects", "id": "robot.fx", "shooterManager": "robot.shooter",
        "leftArmParticle": "Spark", "rightArmParticle": "Spark", "leftLegParticle": "Spark", "rightLegParticle": "Spark",
        "jumpInitiateParticle": "Dust", "jumpLandParticle": "Dust", "powerupParticle": "Dust", "sprintParticle": "sprint",
        "leftArm": "la", "rightArm": "ra", "leftLeg": "ll", "rightLeg": "rl", "equipPoint": "hand", "img": "icon",
        "weaponS": ["icon0", "icon1", "icon2"], "weaponImages": ["picture"], "custInv": {"weapons": ["gun0", "gun1"]}}],
    "children": [
      {"id": "la", "name": "LeftArm", "position": [-0.3, 1.2, 0]},
      {"id": "ra", "name": "RightArm", "position": [0.3, 1.2, 0], "children": [
          {"id": "hand", "name": "Hand", "position": [0, 0.1, 0.4], "children": [
              {"id": "gun0", "name": "Gun", "position": [0.5, 0.5, 0.5], "components": [{"type": "ShooterGun", "range": 50}]}]}]},
      {"id": "gun1", "name": "HeavyGun", "active": false, "components": [{"type": "ShooterGun", "range": 50}]},
      {"id": "ll", "name": "LeftLeg", "position": [-0.2, 0.3, 0]},
      {"id": "rl", "name": "RightLeg", "position": [0.2, 0.3, 0]},
      {"id": "sprint", "name": "Sprint", "active": false}]},
  {"id": "picture", "name": "Picture"},
  {"name": "Icon", "components": [{"type": "Image", "id": "icon"}]})";

// Three icons for two guns: icon0 stands for the empty hand, icon1 and icon2 for the first and
// second gun. The textures carry only an id, which is what Icon compares.
const char* kIcons = R"({"assets": [{"type": "Texture", "id": "icon0"}, {"type": "Texture", "id": "icon1"},
                                    {"type": "Texture", "id": "icon2"}]})";

// Loads one robot with its guns, limbs and effect templates, and gives the tests short ways to
// reach them. The icon textures go into the library before the scene that names them is loaded.
// The accessors dereference their lookups unchecked, so they hold only once SetUp has loaded the
// scene.
class RobotEffects : public GuardWorld {
protected:
    RobotEffects() {
        templates = {{"Spark", SimpleTemplate("Spark", R"({"type": "DestroyByTimeExtended", "lifeTime": 0.5})")},
                     {"Dust", SimpleTemplate("Dust", R"({"type": "DestroyByTimeExtended", "lifeTime": 0.5})")}};
    }
    void SetUp() override {
        GuardWorld::SetUp();
        std::vector<std::string> errors;
        lib->AddAssets(json::parse(kIcons), "assets/icons.json", errors);
        // The streamed text is evaluated only on failure, so front() is not called on an empty
        // list.
        ASSERT_TRUE(errors.empty()) << errors.front();
        Load(BaseScene(kRobot));
    }
    ih::Entity& robot() const { return *Any("Robot"); }
    CordexCustomEffects& fx() const { return *robot().GetComponent<CordexCustomEffects>(); }
    ih::ShooterManager& manager() const { return *robot().GetComponent<ih::ShooterManager>(); }
    // Goes through the robot's own list and not the scene tree, so it finds a gun that is switched
    // off and has no parent.
    ih::Entity* gun(int i) const { return fx().custInv.weapons[i].get(); }
    std::string Icon() const {
        auto* image = Any("Icon")->GetComponent<ih::Image>();
        return image->texture ? image->texture->id() : "none";
    }
    // Matches the exact name and skips entities that are no longer alive but still in the world's
    // list. The result keeps the list's order, which the melee test relies on.
    std::vector<ih::Entity*> Copies(const std::string& name) const {
        std::vector<ih::Entity*> out;
        for (ih::Entity* e : world->entities())
            if (e->IsAlive() && e->name() == name) out.push_back(e);
        return out;
    }
    // Counts over the whole log so far, so a test compares the count before and after a press.
    size_t IndexOut() const { return Lines({{"ev", "log"}, {"msg", "Index Out "}}).size(); }
};

// One press each, from the start; the hand holds gun (-1: nothing) and the icon is icon N.
struct Step {
    const char* press;
    // In the steps below gun is index minus one: index 0 is the empty hand, 1 the first gun, 2 the
    // second.
    int index, gun;
    const char* icon;
    bool indexOut;
};

TEST_F(RobotEffects, TheGunListStepsOneGunAPressAndStopsAtBothEndsWithIndexOut) {
    // Scene start: the gun the kit started with is put away and gun 0 taken again.
    EXPECT_EQ(fx().currentIndex, 1);
    EXPECT_EQ(manager().rightHandWeapon(), gun(0)->GetComponent<ih::ShooterGun>());
    EXPECT_EQ(Icon(), "icon1");
    // The list is walked past both ends: the second next stays at 2 and the third previous stays
    // at 0, each adding one Index Out line. The last next shows that the list still works after
    // that.
    const Step steps[] = {
        {"next", 2, 1, "icon2", false},     {"next", 2, 1, "icon2", true},  {"previous", 1, 0, "icon1", false},
        {"previous", 0, -1, "icon0", false}, {"previous", 0, -1, "icon0", true}, {"next", 1, 0, "icon1", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.press) + " to index " + std::to_string(s.index));
        const size_t outBefore = IndexOut();
        // Switched on again before each press, or the hiding done by the first change would
        // satisfy the later checks too.
        Any("Picture")->SetActive(true);
        if (std::string(s.press) == "next") fx().OnNext();
        else fx().OnPrevious();
        EXPECT_EQ(fx().currentIndex, s.index);
        EXPECT_EQ(Icon(), s.icon);
        EXPECT_EQ(IndexOut() - outBefore, s.indexOut ? 1u : 0u);
        if (!s.indexOut) EXPECT_FALSE(Any("Picture")->activeSelf()) << "the weapon pictures hide on a change";
        EXPECT_EQ(fx().hasWeapon, s.gun >= 0);
        for (int i = 0; i < 2; ++i) {
            const bool held = i == s.gun;
            // A gun that is not held must be off and have no parent at all, not merely be hidden
            // in the hand.
            EXPECT_EQ(gun(i)->activeSelf(), held) << "gun " << i;
            EXPECT_EQ(gun(i)->parent(), held ? Any("Robot/RightArm/Hand") : nullptr) << "gun " << i;
        }
        if (s.gun >= 0) {
            EXPECT_EQ(manager().rightHandWeapon(), gun(s.gun)->GetComponent<ih::ShooterGun>());
            // The scene places the first gun at (0.5, 0.5, 0.5) in the hand, so zero shows that
            // taking a gun resets its offset.
            EXPECT_EQ(gun(s.gun)->localPosition(), ih::Vec3(0));
            EXPECT_EQ(gun(s.gun)->position(), Any("Robot/RightArm/Hand")->position());
        } else {
            EXPECT_EQ(manager().rightHandWeapon(), nullptr);
        }
    }
}

TEST_F(RobotEffects, EachGunFiresFromTheHandOnceItIsTakenAndNoneFiresWithoutOne) {
    ASSERT_TRUE(manager().Shoot());
    fx().OnNext();
    Run(0.5);
    ASSERT_TRUE(manager().Shoot());
    fx().OnPrevious();
    // Two steps back from index 2: the first takes the first gun again, the second empties the
    // hand.
    fx().OnPrevious();
    Run(0.5);
    EXPECT_FALSE(manager().Shoot()) << "no gun in hand";
    const auto shots = Lines({{"ev", "shot"}});
    // The refused third attempt leaves no shot line.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]["gun"], "Robot/RightArm/Hand/Gun");
    // The scene has this gun directly under the robot, so the path shows it was moved into the
    // hand before firing.
    EXPECT_EQ(shots[1]["gun"], "Robot/RightArm/Hand/HeavyGun");
}

TEST_F(RobotEffects, MeleeJumpAndLandingReportsLeaveEffectsThatEndThemselves) {
    auto& kit = *robot().GetComponent<ih::ShooterCharacter>();
    ASSERT_TRUE(kit.WeakAttack());
    // One copy under each limb, legs first.
    auto sparks = Copies("Spark");
    ASSERT_EQ(sparks.size(), 4u);
    const char* limbs[] = {"Robot/LeftLeg", "Robot/RightLeg", "Robot/LeftArm", "Robot/RightArm"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sparks[i]->parent(), Any(limbs[i]));
        EXPECT_EQ(sparks[i]->position(), Any(limbs[i])->position());
    }
    // Longer than the 0.5 s the sparks live, so the next count holds only the strong attack's
    // four.
    Run(0.9);
    ASSERT_TRUE(kit.StrongAttack());
    EXPECT_EQ(Copies("Spark").size(), 4u) << "the first four are gone after their 0.5 s";
    kit.PowerUp();
    // No time passes since the strong attack, so its four sparks are still there: 4 + 4 = 8.
    EXPECT_EQ(Copies("Spark").size(), 8u) << "a power-up shows the melee effects too";

    // The power-up effect is set to the Dust template too, so it has to run out before the jump's
    // dust is counted.
    Run(1);
    // Taken before the jump, as the dust must stay where the robot left the ground.
    const ih::Vec3 feet = robot().position();
    ASSERT_TRUE(kit.Jump());
    auto dust = Copies("Dust");
    ASSERT_EQ(dust.size(), 1u);
    // Without a parent the dust does not rise with the robot.
    EXPECT_EQ(dust[0]->parent(), nullptr);
    EXPECT_EQ(dust[0]->position(), feet);
    // The identity rotation; the quaternion takes w first.
    EXPECT_EQ(dust[0]->rotation(), ih::Quat(1, 0, 0, 0));
    EXPECT_FALSE(fx().isGrounded);
    ASSERT_TRUE(RunUntil(3, [&] { return kit.isGrounded(); }));
    EXPECT_TRUE(fx().isGrounded);
    EXPECT_EQ(Copies("Dust").size(), 1u) << "the landing's; the take-off's has ended";
    Run(0.6);
    EXPECT_TRUE(Copies("Dust").empty());
    EXPECT_TRUE(Copies("Spark").empty());
    // One each for the weak attack, the strong attack and the power-up.
    EXPECT_EQ(Lines({{"ev", "effect"}, {"by", "Robot"}, {"kind", "allMelee"}}).size(), 3u);
    EXPECT_EQ(Lines({{"ev", "effect"}, {"by", "Robot"}, {"kind", "jumpLand"}}).size(), 1u);
}

TEST_F(RobotEffects, TheSprintEffectFollowsTheLastReportFromTheNextFrame) {
    auto& kit = *robot().GetComponent<ih::ShooterCharacter>();
    ih::Entity* sprint = Any("Robot/Sprint");
    kit.StartSprint();
    EXPECT_FALSE(sprint->activeSelf()) << "shown by the next frame's step";
    EXPECT_EQ(sprint->position(), robot().position());
    Frame();
    EXPECT_TRUE(sprint->activeSelf());
    kit.StopSprint();
    // Switching off waits for the next frame just as switching on does.
    EXPECT_TRUE(sprint->activeSelf());
    Frame();
    EXPECT_FALSE(sprint->activeSelf());
}

// The pooled enemy bullet: a homing template in the scene's pool.
class PooledBullets : public GuardWorld {
protected:
    PooledBullets() {
        templates = {{"HomingBullet", SimpleTemplate("HomingBullet", R"({"type": "PoolMan"},
            {"type": "BulletEffectScript", "speed": 40, "lifetime": 1.5})")}};
    }
    void SetUp() override {
        GuardWorld::SetUp();
        Load(BaseScene("", false));
        // Set after loading, since the pool is part of the loaded scene.
        pool()->bulletEffect.t = lib->FindTemplate("HomingBullet");
    }
    // Passes true to take in switched-off bullets too, so parked ones are counted and checked.
    std::vector<ih::Entity*> Bullets() const {
        std::vector<ih::Entity*> out;
        for (auto* b : world->FindObjectsOfType<BulletEffectScript>(true)) out.push_back(b->entity());
        return out;
    }
    // A returned bullet is off, a child of the pool, at local (1, 2, 3), and in the free list
    // exactly once. Listed twice, it could be handed to two shots at the same time.
    bool Parked(ih::Entity* b) const {
        const auto& free = pool()->bullets;
        return !b->activeSelf() && b->parent() == pool()->entity() && b->localPosition() == ih::Vec3(1, 2, 3) &&
               std::count(free.begin(), free.end(), ih::Ref<ih::Entity>(b)) == 1;
    }
    // A bullet taken from the pool at `at`, switched on, with the given speed and lifetime.
    BulletEffectScript* Fire(const ih::Vec3& at, float speed, float lifetime) {
        ih::Entity* b = pool()->InstantaiateBullet();
        auto* s = b->GetComponent<BulletEffectScript>();
        // Speed and lifetime are written while the bullet is still off, so the flight runs on them
        // and not on the template's 40 and 1.5.
        s->speed = speed;
        s->lifetime = lifetime;
        b->SetPosition(at);
        b->SetActive(true);
        return s;
    }
};

TEST_F(PooledBullets, AGuardsBulletsFlyToThePlayerAndReturnSoTheirNumberStaysBoundedOverALongFight) {
    ironhawk::HEnemy* g = Spawn({0, 0, 0}, ironhawk::AIType::stationaryAttack);
    Frame();
    player()->SetPosition(g->entity()->position() + ih::Vec3(0, 0, 15));
    // Lets the fight settle first, so the copies counted here are what steady firing needs.
    Run(20);
    const size_t shotsAt20 = Shots();
    const size_t copiesAt20 = Bullets().size();
    Run(100);
    // 100 s at a shot every 1.5 s is about 66, so 60 leaves some slack.
    EXPECT_GE(Shots() - shotsAt20, 60u) << "the guard kept firing";
    // A shot every 1.5 s and a flight of well under a second: one copy serves them all.
    EXPECT_EQ(Bullets().size(), copiesAt20);
    EXPECT_LE(Bullets().size(), 2u);
    auto allBack = [&] {
        for (ih::Entity* b : Bullets())
            if (b->activeSelf()) return false;
        return true;
    };
    // The guard goes on firing, so this waits for a moment between shots when no bullet is in
    // flight.
    ASSERT_TRUE(RunUntil(1.5, allBack));
    for (ih::Entity* b : Bullets()) EXPECT_TRUE(Parked(b)) << "back in the pool, switched off";
}

TEST_F(PooledBullets, ABulletHomesOnTheColliderCentreAndReturnsWithinTwoUnitsOfThePlayer) {
    player()->SetPosition({0, 0, 0});
    const double fired = world->time().time;
    // The 5 s lifetime is far longer than the flight, so only coming near the player can end it.
    BulletEffectScript* b = Fire({0, 5, 20}, 10, 5);
    Frame();
    // Toward the player's x and z at its collider's centre height (0.9).
    const ih::Vec3 p = b->entity()->position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    // One frame at 10 units a second is 10 / 60, about 0.167 units.
    EXPECT_NEAR(glm::length(p - ih::Vec3(0, 5, 20)), 10 / 60.f, 1e-4);
    EXPECT_LT(p.y, 5);
    EXPECT_TRUE(RunUntil(3, [&] { return !b->entity()->activeSelf(); }));
    EXPECT_TRUE(Parked(b->entity()));
    // 18.8 of the 20.4 units to the aim point bring it within 2 of the player's feet.
    EXPECT_NEAR(world->time().time - fired, 1.88, 0.04);
}

TEST_F(PooledBullets, ABulletThatCannotCatchThePlayerReturnsWhenItsLifetimeRunsOutAndComesBackWithAFullOne) {
    player()->SetPosition({0, 0, -30});
    // 60 units away at 1 unit a second, it covers half a unit in its 0.5 s, so only the lifetime
    // can end this flight.
    BulletEffectScript* b = Fire({0, 1, 30}, 1, 0.5f);
    Run(0.45);
    EXPECT_TRUE(b->entity()->activeSelf());
    Run(0.1);
    EXPECT_TRUE(Parked(b->entity()));
    EXPECT_EQ(pool()->InstantaiateBullet(), b->entity()) << "handed out again";
    b->entity()->SetActive(true);
    // The last flight used the life up, so the full 0.5 shows it is filled again for each use.
    EXPECT_FLOAT_EQ(b->life, 0.5f);
    // Without the refill the bullet would be back in the pool by now.
    Run(0.3);
    EXPECT_TRUE(b->entity()->activeSelf());
}

TEST_F(PooledBullets, TheTracerFliesToItsTargetAndIsGoneWithinOneAndAHalfUnitsOrAfterPointEightSeconds) {
    ih::Entity* target = Marker("Target", {0, 1, 10});
    // Returns a Ref, which tests false once the entity is destroyed; a raw pointer would dangle in
    // the checks below.
    auto tracer = [&](float speed, bool aimed) {
        ih::Entity* t = world->CreateEntity("Tracer");
        t->SetPosition({0, 1, 0});
        auto* s = t->AddComponent<CustomBulletScript>();
        s->speed = speed;
        if (aimed) s->target = target;
        return ih::Ref<ih::Entity>(t);
    };
    auto fast = tracer(30, true), slow = tracer(5, true), idle = tracer(30, false);
    Frame();
    // One frame at 30 units a second is half a unit.
    EXPECT_NEAR(fast->position().z, 0.5f, 1e-4);
    EXPECT_EQ(idle->position(), ih::Vec3(0, 1, 0)) << "no target: it stays";
    // 8.5 units at 30 a second: gone in the frame it comes within 1.5.
    Run(0.25);
    EXPECT_TRUE(fast);
    Run(0.05);
    EXPECT_FALSE(fast);
    EXPECT_TRUE(slow);
    // About 0.87 s in all. The slow tracer would need 1.7 s to come near its target and the idle
    // one never moves, so the time limit ends both.
    Run(0.55);
    EXPECT_FALSE(slow) << "0.8 s is its longest life";
    EXPECT_FALSE(idle);
}

}  // namespace
}  // namespace guardtest
