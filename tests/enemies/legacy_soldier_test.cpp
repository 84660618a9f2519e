// The soldier animated by legacy clips, and what every soldier's base does on its own: the
// decisions by distance and sight with the clip each one plays, its damage and death, and
// the base's small operations.
#include <gtest/gtest.h>

#include "enemies/legacy_enemy_ai.h"
#include "fixtures/log_capture.h"
#include "fixtures/soldier_world.h"

namespace guardtest {
namespace {

using ironhawk::Enemy;
using ironhawk::LegacyEnemyAi;

// Adds a soldier template named Legacy to the world the base fixture prepares. A fatal assertion
// in SetUp makes gtest skip the test body, so no test runs with a template that reported errors.
class LegacySoldiers : public SoldierWorld {
protected:
    void SetUp() override {
        SoldierWorld::SetUp();
        std::vector<std::string> errors;
        AddTemplate("Legacy", kLegacySoldier, errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    // The identity rotation leaves the soldier facing +z. The frame after activation lets its
    // start run, so callers receive a soldier that has already settled into idle.
    LegacyEnemyAi* Legacy(const ih::Vec3& at) {
        ih::Entity* e = world->Instantiate(*lib->FindTemplate("Legacy"), at, ih::Quat(1, 0, 0, 0));
        e->SetActive(true);
        Frame();
        return e->GetComponent<LegacyEnemyAi>();
    }
};

// detectDistance 20, attackDistance 10, stopping distance 3; the scene gives the target.
struct LegacyCase {
    float distance;
    bool wall;
    // State and clip are kept apart because their names can differ: the state "shoot" plays the
    // clip "fire".
    const char* state;
    const char* clip;
};

class LegacyDecides : public LegacySoldiers, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyDecides, ByDistanceAndSightWithItsClips) {
    Load(BaseScene("", false));
    LegacyEnemyAi* s = Legacy({0, 0, 0});
    EXPECT_EQ(s->animatorStae, "idle") << "its start stops it";
    EXPECT_TRUE(s->animLegacy->IsPlaying("idle"));
    s->SetTarget(player());
    player()->SetPosition(s->entity()->position() + ih::Vec3(0, 0, GetParam().distance));
    if (GetParam().wall) Wall(GetParam().distance / 2);
    Run(0.2);
    EXPECT_EQ(s->animatorStae, GetParam().state);
    EXPECT_TRUE(s->animLegacy->IsPlaying(GetParam().clip));
    // Shots must exist in the shoot cases and be absent in the others, so one comparison covers
    // both directions.
    EXPECT_EQ(SoldierShots() > 0, std::string(GetParam().state) == "shoot");
}

// Against the ranges 20, 10 and 3: 15 m is detected but too far to fire, 8 m in the open fires, 8
// m behind a wall walks, 2.5 m fires despite the wall because it lies inside the stopping
// distance, and 25 m is beyond detection.
INSTANTIATE_TEST_SUITE_P(LegacySoldiers, LegacyDecides,
                         ::testing::Values(LegacyCase{15, false, "walk", "walk"}, LegacyCase{8, false, "shoot", "fire"},
                                           LegacyCase{8, true, "walk", "walk"}, LegacyCase{2.5f, true, "shoot", "fire"},
                                           LegacyCase{25, false, "idle", "idle"}));

// At 8 m in the open a soldier with a target fires, as the cases above show, so the silence here
// comes from the missing SetTarget call.
TEST_F(LegacySoldiers, WithoutATargetItDoesNothing) {
    Load(BaseScene("", false));
    LegacyEnemyAi* s = Legacy({0, 0, 0});
    player()->SetPosition(s->entity()->position() + ih::Vec3(0, 0, 8));
    Run(1);
    EXPECT_EQ(s->animatorStae, "idle");
    EXPECT_EQ(SoldierShots(), 0u) << "the legacy soldier does not look for the player itself";
}

TEST_F(LegacySoldiers, TakesItsOwnDamageAndDiesWithItsClip) {
    Load(BaseScene("", false));
    LegacyEnemyAi* s = Legacy({0, 0, 0});
    EXPECT_EQ(s->txtMesh->text, "100 % ");
    s->TakeDamage();
    s->TakeDamage();
    // 100 - 40 - 40 leaves 20, so the third call takes the health below zero and kills.
    EXPECT_EQ(s->currentHealth, 20) << "its own damage value, 40, each time";
    EXPECT_FALSE(s->isDead);
    s->TakeDamage();
    EXPECT_TRUE(s->isDead);
    EXPECT_TRUE(s->animLegacy->IsPlaying("die"));
    s->SetTarget(player());
    player()->SetPosition(s->entity()->position() + ih::Vec3(0, 0, 8));
    // This run and the 0.2 s one after it bracket the switch-off: still active 2.9 s after death,
    // inactive by 3.1 s.
    Run(2.9);
    EXPECT_EQ(SoldierShots(), 0u) << "the dead do not fire";
    EXPECT_TRUE(s->entity()->activeSelf());
    Run(0.2);
    EXPECT_FALSE(s->entity()->activeSelf());
}

TEST_F(LegacySoldiers, ARigOfTheWrongKindIsReportedAndPlayGoesOn) {
    fixtures::ExpectedErrors expected{"Animation Component not found"};
    Load(BaseScene("", false));
    fixtures::LogCapture log;
    log.ExpectErrors("Animation Component not found");
    ih::Entity* e = world->CreateEntity("Plain");
    auto* plain = e->AddComponent<Enemy>();
    plain->animType = Enemy::AnimationType::Legacy;
    Frame();
    EXPECT_EQ(log.Count("Here"), 1) << "a plain soldier's creation";
    // Init is called by hand so that each animation type can be tried on the same component; the
    // entity carries no animation component at all.
    plain->Init();
    EXPECT_EQ(log.Count("Animation Component not found"), 1);
    plain->animType = Enemy::AnimationType::Generic;
    plain->Init();
    EXPECT_EQ(log.Count("Please Define Animation Type"), 1);
    EXPECT_EQ(plain->currentHealth, 100);
    Legacy({0, 0, 0});
    EXPECT_EQ(log.Count("Here"), 1) << "not for a subclass";
}

TEST_F(LegacySoldiers, TheBaseOperations) {
    Load(BaseScene("", false));
    fixtures::LogCapture log;
    LegacyEnemyAi* s = Legacy({0, 0, 0});
    // Hit takes one point, never below 0.
    s->currentHealth = 1;
    s->Hit();
    s->Hit();
    EXPECT_EQ(s->currentHealth, 0);
    // The zero vector is no destination.
    s->agent->SetStopped(true);
    // The qualified call bypasses any override and runs the base's own Move. The agent is stopped
    // beforehand, so a move that took effect would show as isStopped() turning false.
    s->Enemy::Move(s->agent.get(), ih::Vec3(0.0f));
    EXPECT_TRUE(s->agent->isStopped());
    s->Enemy::Move(s->agent.get(), ih::Vec3(4, 0, 4));
    EXPECT_FALSE(s->agent->isStopped());
    // Facing turns about the vertical axis only.
    s->LookAt(ih::Vec3(5, 7, 0));
    // From the origin the point (5, 7, 0) lies due +x, which is a yaw of 90; its height of 7 must
    // not show up as pitch.
    EXPECT_NEAR(s->entity()->eulerAngles().y, 90, 0.01);
    EXPECT_NEAR(s->entity()->eulerAngles().x, 0, 0.01);
    // Where the target is, as the log says it.
    s->SetTarget(player());
    player()->SetPosition({10, 0, 0});
    // The soldier still faces +x from the LookAt above, so x = 10 is in front of it and x = -10
    // behind.
    s->CheckingTarget();
    player()->SetPosition({-10, 0, 0});
    s->CheckingTarget();
    EXPECT_EQ(log.Count("Target is int front of me"), 1);
    EXPECT_EQ(log.Count("The other transform is behind me!"), 1);
    // The ray along its forward sends "TakeDamage" to what carries the tag to detect.
    s->tagToDetect = "Enemy";
    ih::Entity* other = world->Instantiate(*lib->FindTemplate("Soldier"), s->entity()->position() + ih::Vec3(6, 0, 0),
                                           ih::Quat(1, 0, 0, 0));
    other->SetActive(true);
    Run(0.1);
    s->LookAt(other->position());
    s->RayCastTarget();
    // 100 - 40: a single message arrived, carrying one hit's damage.
    EXPECT_EQ(other->GetComponent<ironhawk::HumanoidAi>()->currentHealth, 60);
}

}  // namespace
}  // namespace guardtest
