// The heavy enemy models on the guard world: a mech's choice for each aiType against the robot
// and the eagle, its volleys of real projectiles that hurt the player, the anti-aircraft model's
// range and rhythm, and how damage kills each once.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/mech_enemy_ai.h"
#include "enemies/mech_shell.h"
#include "engine/kits/shooter_character.h"
#include "fixtures/guard_world.h"

namespace guardtest {
namespace {

using ironhawk::MechEnemyAi;
using ironhawk::MechShell;

// A mech at the origin facing south (toward the player at z = -30), three spawn points, its
// clips; an anti-aircraft model 60 m east. Neither is awake until a test sets isAlive/target.
std::string Mechs(const std::string& mechFields) {
    // The text opens with a comma because it continues the entity list of the base scene.
    // mechFields is spliced into the MechEnemyAi object just before its closing brace, so it must
    // be empty or begin with a comma too.
    return R"(,
    {"id": "mech", "name": "Mech", "tag": "Enemy", "rotation": [0, 180, 0], "components": [
        {"type": "BoxCollider", "center": [0, 1.5, 0], "size": [2, 3, 2]},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "NavMeshAgent", "speed": 2, "radius": 0.8},
        {"type": "LegacyAnimation", "clips": [{"name": "idle", "loop": true}, {"name": "walk", "loop": true},
            {"name": "rocket", "loop": true}, {"name": "canon", "loop": true}, {"name": "death", "length": 2}]},
        {"type": "MechEnemyAi", "modelType": "mech", "anim": "mech", "health": {"totalHealth": 40},
         "animClipClass": {"death": "death", "walk": "walk", "idle": "idle", "shootCanon": "canon", "shootRocket": "rocket"},
         "bullet": "Shell", "muzzleFlash": "mech.flash", "spawnPoints": ["mech.g0", "mech.g1", "mech.g2"])" +
           mechFields + R"(}],
      "children": [
        {"id": "mech.g0", "name": "G0", "position": [-1.5, 2, 1.5]},
        {"id": "mech.g1", "name": "G1", "position": [0, 2, 1.5]},
        {"id": "mech.g2", "name": "G2", "position": [1.5, 2, 1.5]},
        {"id": "mech.flash", "name": "Flash", "active": false, "position": [0, 2, 1.6]}]},
    {"name": "AA", "position": [60, 0, 0], "components": [
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 2, 2]},
        {"type": "MechEnemyAi", "modelType": "antiAircraft", "health": {"totalHealth": 30}}]})";
}

// Loads both models into one scene and keeps pointers to their components. The pointers are null
// until LoadMech has run, so a test calls it before touching them.
class Mech : public GuardWorld {
protected:
    // Set in the constructor because gtest calls SetUp only after construction. The assignment
    // replaces the whole template list, leaving Shell as its one entry.
    Mech() { templates = {{"Shell", SimpleTemplate("Shell", R"({"type": "MechShell", "speed": 40, "damage": 7})")}}; }
    void LoadMech(const std::string& fields = "") {
        Load(BaseScene(Mechs(fields)));
        mech = Find("Mech")->GetComponent<MechEnemyAi>();
        aa = Find("AA")->GetComponent<MechEnemyAi>();
        anim = Find("Mech")->GetComponent<ih::LegacyAnimation>();
    }
    // A target `d` metres straight ahead (south) of the mech, at its own height.
    ih::Entity* TargetAt(MechEnemyAi* m, float d) {
        // One marker is created on first use and moved on later calls. A test that sets the target
        // member itself has its own marker reused here.
        if (!target) target = Marker("Target", {});
        ih::Entity* self = m->entity();
        target->SetPosition(self->position() + ih::Vec3(0, 0, -d));
        m->Target(target);
        return target;
    }
    size_t Shells() const { return world->FindObjectsOfType<MechShell>().size(); }
    float Yaw(const MechEnemyAi* m) const { return m->entity()->eulerAngles().y; }

    MechEnemyAi* mech = nullptr;
    MechEnemyAi* aa = nullptr;
    ih::LegacyAnimation* anim = nullptr;
    ih::Entity* target = nullptr;
};

TEST_F(Mech, FollowingTheRobotItWalksBetweenItsRangesAndFiresOnlyInsideTheNearOne) {
    LoadMech(R"(, "aiType": "FollowPlayer", "player": "robot", "attackDistance": 10, "detectDiastance": 30)");
    mech->isAlive = true;
    struct Case {
        float d;
        bool walks, fires;
    };
    // With ranges 10 and 30: 20 m lies between them and walks, 5 m is inside the near one and
    // fires, 35 m is outside both and does nothing. At exactly 10 m it neither walks nor fires, so
    // both comparisons are strict at that edge.
    for (Case c : {Case{20, true, false}, Case{10, false, false}, Case{5, false, true}, Case{35, false, false}}) {
        SCOPED_TRACE(c.d);
        // Each case has to start from rest. Without clearing the path, the stopped agent, the
        // running routine, the shooting flag and the clip, the volley begun at 5 m would still
        // show in the 35 m case.
        mech->agent->ResetPath();
        mech->agent->SetStopped(false);
        mech->StopRoutine("MuzzleFlash");
        mech->isShooting = false;
        anim->Stop();
        TargetAt(mech, c.d);
        mech->OnFrame();  // the decision alone, before the agent moves the mech
        EXPECT_EQ(anim->IsPlaying("walk"), c.walks);
        EXPECT_EQ(mech->agent->destination().has_value(), c.walks);
        EXPECT_EQ(mech->isShooting, c.fires);
        EXPECT_EQ(anim->IsPlaying("rocket"), c.fires);
        EXPECT_EQ(mech->agent->isStopped(), c.fires) << "firing halts the agent";
    }
}

TEST_F(Mech, AStationaryMechNeverTurnsAndOneSetAgainstTheEagleTurnsEveryFrame) {
    LoadMech(R"(, "aiType": "Stationary", "attackDistance": 50)");
    mech->isAlive = true;
    // The marker is 25 m away, well within the attack distance of 50, but off to the side of a
    // mech that faces south. It therefore fires without having turned.
    target = Marker("Target", {20, 15, 0});  // east and above: the eagle
    mech->Target(target);
    Run(0.5);
    EXPECT_NEAR(Yaw(mech), 180, 0.01) << "a stationary mech fires where it faces";
    EXPECT_TRUE(mech->isShooting);

    mech->aiType = MechEnemyAi::AiType::FollowPlayer;
    mech->player = MechEnemyAi::CurrentPlayer::jet;
    // East gives a yaw of 90 and west 270. One frame is enough for each, so the turn is immediate
    // rather than gradual; the 15 m of height must not tilt the mech.
    for (float x : {20.0f, -20.0f}) {
        target->SetPosition({x, 15, 0});
        Frame();
        EXPECT_NEAR(Yaw(mech), x > 0 ? 90 : 270, 0.01);
        EXPECT_NEAR(mech->entity()->eulerAngles().x, 0, 0.01) << "turns about the vertical only";
    }
    mech->Target(nullptr);
    Frame();
    EXPECT_TRUE(mech->agent->isStopped());
    EXPECT_TRUE(anim->IsPlaying("idle")) << "without a target it stands in its idle clip";

    // A waypoint mech has no behaviour of its own, against either form.
    mech->aiType = MechEnemyAi::AiType::WayPoint;
    // The eagle part left a volley under way. Cancelling the routine and clearing the flag makes
    // sure that a true isShooting below could only come from the waypoint behaviour.
    mech->StopRoutine("MuzzleFlash");
    mech->isShooting = false;
    for (auto form : {MechEnemyAi::CurrentPlayer::robot, MechEnemyAi::CurrentPlayer::jet}) {
        mech->player = form;
        // Five metres south is inside the attack distance, and turning toward it would give a yaw
        // of 180. Staying at 270, the heading left by the last eagle position, shows that the mech
        // did not react.
        target->SetPosition({0, 0, -5});
        mech->Target(target);
        Run(0.2);
        EXPECT_FALSE(mech->isShooting);
        EXPECT_NEAR(Yaw(mech), 270, 0.01) << "it keeps the heading it had";
    }
}

TEST_F(Mech, AVolleyLeavesEverySpawnPointTwoSecondsAfterItStartsAndHurtsTheRobot) {
    LoadMech(R"(, "aiType": "Stationary", "attackDistance": 40, "shootType": "canon")");
    mech->isAlive = true;
    mech->Target(player());
    // Read before the first frame, so the total damage can be compared whatever health the
    // character starts with.
    const float before = player()->GetComponent<ih::ShooterCharacter>()->currentHealth;
    Frame();
    ASSERT_TRUE(mech->isShooting);
    EXPECT_TRUE(anim->IsPlaying("canon"));
    // Find yields nothing for an inactive entity, so its result serves as the on/off test for the
    // flash here and after the volley.
    EXPECT_TRUE(Find("Mech/Flash")) << "the muzzle flash is on through the volley";
    // Stops just short of the two second mark to show that no shell leaves early; the 0.2 s window
    // that follows must then contain the launch.
    Run(MechEnemyAi::kRhythm - 0.1);
    EXPECT_EQ(Shells(), 0u);
    EXPECT_TRUE(RunUntil(0.2, [&] { return Shells() > 0; }));
    EXPECT_EQ(Shells(), 3u);
    EXPECT_FALSE(Find("Mech/Flash"));
    // Fatal on purpose: the next line indexes element 0 and needs the list to hold one.
    ASSERT_EQ(Lines({{"ev", "mech"}, {"do", "volley"}}).size(), 1u);
    EXPECT_EQ(Lines({{"ev", "mech"}, {"do", "volley"}})[0]["shells"], 3);
    // The shells turn toward the robot and fly 30 m in under a second.
    Run(1.2);
    // One hit per spawn point. At 40 m/s the 30 m take about 0.75 s, so all three shells have
    // landed within the 1.2 s, costing 3 x 7 = 21 health.
    EXPECT_EQ(Lines({{"ev", "hit"}, {"target", "Player"}}).size(), 3u);
    EXPECT_FLOAT_EQ(player()->GetComponent<ih::ShooterCharacter>()->currentHealth, before - 3 * 7);
    Run(1);
    // About 4.2 s have passed since the first volley started: the second left near 4 s and a third
    // would be due near 6 s.
    EXPECT_EQ(Lines({{"ev", "mech"}, {"do", "volley"}}).size(), 2u) << "one volley every 2 s while in range";
}

TEST_F(Mech, TheAntiAircraftModelTurnsAndKeepsItsRhythmFromExactlyItsDetectionRange) {
    LoadMech();
    const ih::Vec3 at = aa->entity()->position();
    // Half a metre beyond the range of 120, so this and the position used next pin down the
    // boundary.
    target = Marker("Eagle", at + ih::Vec3(0, 0, 120.5f));
    aa->Target(target);
    Run(0.5);
    EXPECT_FALSE(aa->isShooting) << "idle outside its range";
    EXPECT_NEAR(aa->entity()->eulerAngles().y, 0, 0.01);

    // 72 squared plus 96 squared is 14400, the square of 120. The numbers are chosen so that the
    // distance comes out whole and the range test is seen to include its limit.
    target->SetPosition(at + ih::Vec3(72, 96, 0));  // exactly 120 away, up and east
    Frame();
    EXPECT_TRUE(aa->isShooting);
    // The dot product of two unit vectors is 1 only when they point the same way, so this checks
    // yaw and pitch together.
    EXPECT_NEAR(glm::dot(aa->entity()->forward(), glm::normalize(ih::Vec3(72, 96, 0))), 1, 1e-4) << "faces it in 3D";
    Run(MechEnemyAi::kRhythm + 0.1);
    EXPECT_TRUE(aa->isShooting) << "the next rhythm starts at once";
    EXPECT_EQ(Shells(), 0u) << "it creates no projectiles";
}

TEST_F(Mech, DamageOfEitherKindKillsOnceAndADeadMechFallsSilent) {
    LoadMech(R"(, "aiType": "Stationary", "attackDistance": 40)");
    mech->isAlive = true;
    mech->Target(player());
    Frame();
    ASSERT_TRUE(mech->isShooting);
    world->SendMessage(mech->entity(), "TakeDamage", int32_t(50));  // the robot's gun, a rocket, a bomb
    // 40 - 50: health is not clamped at zero, which is how the next message can be seen to change
    // nothing.
    EXPECT_EQ(mech->health.currentHealth, -10);
    EXPECT_TRUE(mech->dead());
    EXPECT_FALSE(mech->isAlive);
    EXPECT_FALSE(mech->target);
    EXPECT_TRUE(anim->IsPlaying("death"));
    EXPECT_TRUE(mech->agent->isStopped());
    world->SendMessage(mech->entity(), "ApplyDamage", int32_t(5));
    EXPECT_EQ(mech->health.currentHealth, -10) << "ignored at or below 0";
    // Longer than the two second rhythm, so the volley started before the death would have left by
    // now had it survived.
    Run(3);
    EXPECT_EQ(Shells(), 0u) << "the volley under way died with it";
    EXPECT_EQ(Lines({{"ev", "mech"}, {"do", "dead"}}).size(), 1u);

    // 30 - 29 leaves 1 and the model lives; one more point reaches exactly 0, which already counts
    // as dead.
    world->SendMessage(aa->entity(), "ApplyDamage", int32_t(29));
    EXPECT_FALSE(aa->dead());
    world->SendMessage(aa->entity(), "ApplyDamage", int32_t(1));
    EXPECT_TRUE(aa->dead());
    EXPECT_EQ(aa->health.currentHealth, 0);
}

TEST_F(Mech, AMechWithoutSpawnPointsOrProjectileIsRefusedAtLoad) {
    std::vector<std::string> errors;
    const std::string scene = R"({"entities": [{"name": "M", "components": [
        {"type": "MechEnemyAi", "modelType": "mech", "spawnPoints": []}]},
        {"name": "A", "components": [{"type": "MechEnemyAi", "modelType": "antiAircraft"}]}]})";
    // Instantiates the scene directly instead of through Load, so the test can read the refusal
    // and the error list itself.
    EXPECT_FALSE(ih::InstantiateScene(*world, *lib, json::parse(scene), "scenes/bad.json", errors));
    // Both errors belong to entity 0, the mech: one for its empty spawn points, one for the absent
    // bullet. The anti-aircraft model at index 1 has neither field and adds no error, so neither
    // is demanded of it.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("/entities/0/components/0/spawnPoints: a mech needs spawn points"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("/entities/0/components/0/bullet"), std::string::npos) << errors[1];
}

}  // namespace
}  // namespace guardtest
