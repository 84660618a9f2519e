// The foot soldier on a real navigation mesh with real physics casts: its decisions by
// distance and sight, the shooting cycle on game time and its line casts (walls, spawn points
// without a flash, the two kinds of player form), repositioning, following once hit, hand
// goals, health, death, and reuse from the enemy pool.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/kits/shooter_character.h"
#include "engine/nav/nav_mesh.h"
#include "fixtures/log_capture.h"
#include "fixtures/soldier_world.h"
#include "enemies/object_manager.h"

namespace guardtest {
namespace {

using ironhawk::HumanoidAi;

// Counts the switched-off callbacks a soldier runs.
class Releases : public ih::Component {
    IH_OBJECT(Releases, ih::Component)
public:
    // Empty because the counter exposes no fields to scene data; tests create it in code.
    static void Describe(ih::TypeBuilder<Releases>&) {}
    int n = 0;
    void Bump() { ++n; }
};

// Adds the counter type to the known types ahead of the base set-up. Several tests call TearDown
// and SetUp again to apply other soldier settings, so the registration is repeated within one
// test.
class Soldiers : public SoldierWorld {
protected:
    void SetUp() override {
        ih::Types().Add<Releases>();
        SoldierWorld::SetUp();
    }
};

// detectDistance 20, attackDistance 10, stopping distance 3; the player level with the soldier.
struct DecisionCase {
    float distance;
    bool wall;  // a building between them
    const char* state;
};

// Derives from the world fixture rather than from Soldiers, since these cases do not use the
// callback counter.
class SoldierDecides : public SoldierWorld, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(SoldierDecides, ByDistanceAndSight) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    PlayerAhead(s, GetParam().distance);
    if (GetParam().wall) Wall(GetParam().distance / 2);
    Run(1.1);  // the first sight check at 1 s
    const std::string want = GetParam().state;
    EXPECT_EQ(s->animatorStae, want);
    // Exactly one of the three flags may be set. Checking all of them catches a state that was
    // entered without clearing the previous one.
    EXPECT_EQ(s->animMechanim->GetBool("walk"), want == "walk");
    EXPECT_EQ(s->animMechanim->GetBool("shoot"), want == "shoot");
    EXPECT_EQ(s->animMechanim->GetBool("idle"), want == "idle");
    // At 25 m in the open the soldier stays idle and yet detect is true: sight and range are
    // decided separately.
    EXPECT_EQ(s->detect, !GetParam().wall) << "sight is not limited by distance";
}

// 15 m lies between attack and detection range and walks, 8 m in the open fires, 8 m behind a wall
// walks, 25 m is out of range.
INSTANTIATE_TEST_SUITE_P(Soldiers, SoldierDecides,
                         ::testing::Values(DecisionCase{15, false, "walk"}, DecisionCase{8, false, "shoot"},
                                           DecisionCase{8, true, "walk"}, DecisionCase{25, false, "idle"}));

TEST_F(Soldiers, FiresOneCycleAtATimeOnGameTime) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    // The agent is halted and the target assigned by hand, because the test drives Attack itself
    // each frame instead of waiting for the soldier's own decision.
    s->agent->SetStopped(true);
    s->target = player();
    PlayerAhead(s, 6);
    Run(0.1);
    world->SetTimeScale(0.5f);
    // Read after the time scale changes, so the shot times below are measured in slowed game time
    // from the first Attack.
    const double start = world->time().time;
    std::vector<bool> flashOn;
    for (int i = 0; i < 60 * 5; ++i) {  // 5 s of frames, 2.5 s of game time
        s->Enemy::Attack();             // called every frame: still one cycle at a time
        Frame();
        flashOn.push_back(s->muzzleFlash[0]->activeSelf());
    }
    const auto shots = Lines({{"ev", "soldier.shot"}});
    // Shots are due at 0, 1 and 2 s of the 2.5 s of game time. Had the cycle followed real time, 5
    // s of frames would have given more.
    ASSERT_EQ(shots.size(), 3u) << "one shot per 2 x fireRate of game time";
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_NEAR(shots[i]["t"].get<double>() - start, double(i), 0.02);
    EXPECT_EQ(shots[0]["hit"], "Player");
    // The flash shows for the first half of each cycle: 0.5 s of game time, 60 frames at 0.5.
    EXPECT_TRUE(flashOn[30]);
    // At half speed a frame is 1/120 s of game time, so index 90 falls near 0.75 s, in the dark
    // half of the first cycle, and index 150 near 1.25 s, in the lit half of the second.
    EXPECT_FALSE(flashOn[90]);
    EXPECT_TRUE(flashOn[150]);
    auto* probe = player()->GetComponent<DamageProbe>();
    // Comparing the whole list checks the number of messages as well as the amount in each.
    EXPECT_EQ(probe->received, (std::vector<int32_t>{4, 4, 4})) << "\"ApplyDamage\" with damage";
    EXPECT_EQ(Lines({{"ev", "hit"}, {"target", "Player"}, {"damage", 4}}).size(), 3u);
}

TEST_F(Soldiers, AShotThroughAWallDealsNothing) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    s->target = player();
    PlayerAhead(s, 8);
    Wall(4);
    Run(0.1);
    // Called directly, so the cast is tested apart from the decision: a soldier choosing for
    // itself would walk here, as its view is blocked.
    s->LineCastTarget();
    const auto shots = Lines({{"ev", "soldier.shot"}});
    ASSERT_EQ(shots.size(), 1u);
    // The shot is logged with what it struck, while the tracer, the damage and the sound depend on
    // reaching the player.
    EXPECT_EQ(shots[0]["hit"], "Wall");
    EXPECT_TRUE(player()->GetComponent<DamageProbe>()->received.empty());
    EXPECT_EQ(Copies("Tracer"), 0u);
    EXPECT_TRUE(Lines({{"ev", "hit"}}).empty());
    EXPECT_TRUE(Lines({{"ev", "sound"}, {"clip", "fire"}}).empty());
}

// Each spawn point casts once; spawn points without a flash of their index cast from
// themselves; every flash shows a tracer per connecting cast.
struct SpawnCase {
    int spawns, flashes;
    size_t hits, tracers;
};

class SoldierSpawnPoints : public SoldierWorld, public ::testing::WithParamInterface<SpawnCase> {
protected:
    // The parameter is copied into the fixture's settings in the constructor, since SetUp runs
    // later and prepares the soldier from them.
    SoldierSpawnPoints() {
        spawns = GetParam().spawns;
        flashes = GetParam().flashes;
    }
};

TEST_P(SoldierSpawnPoints, CastOncePerSpawnPoint) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    s->target = player();
    PlayerAhead(s, 6);
    Run(0.1);
    s->LineCastTarget();
    EXPECT_EQ(SoldierShots(), size_t(GetParam().spawns));
    EXPECT_EQ(player()->GetComponent<DamageProbe>()->received.size(), GetParam().hits);
    EXPECT_EQ(Copies("Tracer"), GetParam().tracers);
    // Switching the flashes on must light as many as the soldier was given and leave the rest
    // dark.
    s->MuzzleFlash(true);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Any("Soldier/Flash" + std::to_string(i))->activeSelf(), i < GetParam().flashes);
}

// Tracers are connecting casts times flashes: 2 x 2 = 4, 2 x 1 = 2, 2 x 0 = 0 and 1 x 2 = 2. Hits
// follow the spawn points alone, so a soldier without flashes still does damage.
INSTANTIATE_TEST_SUITE_P(Soldiers, SoldierSpawnPoints,
                         ::testing::Values(SpawnCase{2, 2, 2, 4}, SpawnCase{2, 1, 2, 2}, SpawnCase{2, 0, 2, 0},
                                           SpawnCase{1, 2, 1, 2}));

// A tracer is parked once it arrives and flies again at the next connecting shot: a soldier
// firing for a long time keeps one copy, not one per shot.
TEST_F(Soldiers, ReusesItsTracerFromShotToShot) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    s->target = player();
    PlayerAhead(s, 6);
    Run(0.1);
    // Holds the tracer of the first shot, so later shots are compared by identity and not merely
    // by name.
    ih::Ref<ih::Entity> first;
    for (int shot = 0; shot < 4; ++shot) {
        SCOPED_TRACE(shot);
        s->LineCastTarget();
        ih::Entity* tracer = nullptr;
        // Looks for an active copy only, as a parked tracer stays in the world under the same
        // name.
        for (ih::Entity* e : world->entities())
            if (e->IsAlive() && e->name() == "Tracer" && e->activeSelf()) tracer = e;
        ASSERT_TRUE(tracer);
        if (shot == 0) first = tracer;
        EXPECT_EQ(tracer, first.get());
        EXPECT_EQ(tracer->position(), s->muzzleFlash[0]->position()) << "leaves from the flash";
        Frame();
        Frame();
        EXPECT_GT(tracer->position().z, s->muzzleFlash[0]->position().z) << "flies toward the player";
        // A second is ample for the 6 m flight, so the tracer is parked before the next round
        // fires.
        Run(1.0);
        EXPECT_FALSE(tracer->activeSelf()) << "arrived: parked";
    }
    // Parked copies are counted too, so one after four shots proves that no spare was created.
    EXPECT_EQ(Copies("Tracer"), 1u);
}

// The robot driven by the shooter kit takes the kit's damage record; a form with an animation
// state machine but without the kit is not hurt.
TEST_F(Soldiers, ARobotFormTakesTheHitThroughTheShooterKit) {
    Load(BaseScene("", true));
    HumanoidAi* s = Soldier({0, 0, 0});
    s->target = player();
    PlayerAhead(s, 6);
    Run(0.1);
    auto* robot = player()->GetComponent<ih::ShooterCharacter>();
    // The loss is compared with the value before the shot, so the test does not depend on the
    // character's starting health.
    const float before = robot->currentHealth;
    s->LineCastTarget();
    EXPECT_FLOAT_EQ(robot->currentHealth, before - 4);
    EXPECT_EQ(Lines({{"ev", "hit"}, {"damage", 4}}).size(), 1u);
}

TEST_F(Soldiers, AnAnimatedFormOutsideTheKitTakesNothing) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    s->target = player();
    // The scene's plain player takes damage in the other tests. Adding an animation state machine
    // is the one difference that makes it immune here.
    player()->AddComponent<ih::Animator>();
    PlayerAhead(s, 6);
    Run(0.1);
    s->LineCastTarget();
    EXPECT_TRUE(player()->GetComponent<DamageProbe>()->received.empty());
    EXPECT_TRUE(Lines({{"ev", "hit"}}).empty());
    EXPECT_EQ(Copies("Tracer"), 1u) << "the tracer still flies";
}

TEST_F(Soldiers, SightIsLostBehindABuilding) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    PlayerAhead(s, 8);
    Run(1.1);
    ASSERT_EQ(s->animatorStae, "shoot");
    const size_t fired = SoldierShots();
    EXPECT_GE(fired, 1u);
    // A building comes between them: the next check sees it, and the soldier walks around.
    Wall(4, "Building")->GetComponent<ih::BoxCollider>()->size = {30, 6, 0.5f};
    // The building was enlarged after the scene loaded, so the mesh must be rebuilt before a path
    // can lead around it.
    nav->Rebake();
    Run(1.0);
    EXPECT_FALSE(s->detect);
    // The soldier keeps the result of its last sight cast, and the blocker's name confirms that
    // the lost view is due to this building.
    EXPECT_EQ(s->hit.entity->name(), "Building");
    EXPECT_EQ(s->animatorStae, "walk");
    EXPECT_FALSE(s->agent->isStopped());
    const size_t behind = SoldierShots();
    Run(2);
    // One more shot is allowed because a cycle that began before the view was lost may still
    // finish.
    EXPECT_LE(SoldierShots(), behind + 1) << "no new cycle while it cannot see the player";
}

TEST_F(Soldiers, FollowsForGoodOnceHitWhenSetTo) {
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow);
        // gtest has already run SetUp with the default fields. The world is torn down, the fields
        // changed and SetUp repeated, so each round gets a soldier built with its own setting.
        TearDown();
        soldierFields = follow ? R"(, "ifFollowOnHit": true)" : "";
        SetUp();
        Load(BaseScene("", false));
        HumanoidAi* s = Soldier({0, 0, -20});
        // 50 m from the soldier and so beyond the detection distance of 20; any walking must come
        // from the hit.
        player()->SetPosition({0, 0, 30});  // 50 away: out of detection
        Run(1.1);
        EXPECT_EQ(s->animatorStae, "idle");
        s->TakeDamage(10);
        Run(2);
        EXPECT_EQ(s->isHitted, follow);
        EXPECT_EQ(s->animatorStae, follow ? "walk" : "idle");
        // The rest concerns a soldier on the move; without the option it has stayed idle.
        if (!follow) continue;
        const float far = glm::distance(s->entity()->position(), player()->position());
        // At least 3 m must have been covered in the 2 s since the hit.
        EXPECT_LT(far, 50 - 3) << "it walks toward the player";
        // In range and in sight: it keeps following and starts no shooting cycle.
        player()->SetPosition(s->entity()->position() + ih::Vec3(0, 0, 6));
        const size_t shots = SoldierShots();
        // At 6 m in the open an ordinary soldier would shoot. Three seconds span several sight
        // checks, so following is shown to outrank attacking.
        Run(3);
        EXPECT_TRUE(s->detect);
        EXPECT_EQ(s->animatorStae, "walk");
        EXPECT_EQ(SoldierShots(), shots);
    }
}

// The soldier stands next to a roof that is mesh but cannot be walked to: repositioning
// points are always on the ground it can reach.
TEST_F(Soldiers, RepositionsOnlyToReachablePointsOfTheMesh) {
    Load(BaseScene(R"(,
      {"name": "Roof", "position": [6, 4, 0], "components": [{"type": "BoxCollider", "size": [8, 1, 8], "walkable": true}]})",
                   false));
    HumanoidAi* s = Soldier({0, 0, 0});
    const ih::Vec3 self = s->entity()->position();
    int found = 0;
    for (int i = 0; i < 300; ++i) {
        const ih::Vec3 p = s->RandomNavmeshPoint();
        // An infinite coordinate marks an attempt that found no point. It is skipped, as the
        // checks below need a real position.
        if (std::isinf(p.x)) continue;
        ++found;
        // The roof's top is at 4.5, so 1 m separates it clearly from the ground.
        EXPECT_LT(p.y, 1.0f) << "not on the roof";
        EXPECT_TRUE(ih::NavMesh::PathLength(*world, self, p)) << "reachable";
        const auto on = ih::NavMesh::SamplePosition(*world, p, 0.1f);
        ASSERT_TRUE(on);
        EXPECT_LT(glm::distance(*on, p), 0.05f) << "on the mesh";
    }
    // Guards against an empty success: if nearly every attempt were skipped, the checks inside the
    // loop would prove little.
    EXPECT_GT(found, 100);
}

TEST_F(Soldiers, RunsToARandomPointAfterEnoughAttackingFramesAndFightsAgainThere) {
    TearDown();
    // Allows repositioning and sets its threshold to 100 attacking frames. The fields are read
    // when the soldier is built, hence the second SetUp.
    soldierFields = R"(, "timeToGetTarget": 100, "isGetTarget": true)";
    SetUp();
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    PlayerAhead(s, 8);
    ASSERT_TRUE(RunUntil(2, [&] { return s->animatorStae == "shoot"; }));
    // Starts at one because the frame on which RunUntil stopped was already an attacking frame.
    int attacking = 1;
    // The upper limit ends the loop if no point is ever chosen; the assertion after it then
    // reports the failure.
    while (!s->hasNewTarget && attacking < 200) {
        Frame();
        attacking += s->animatorStae == "shoot";
    }
    ASSERT_TRUE(s->hasNewTarget);
    EXPECT_NEAR(attacking, 100, 2) << "the 100th attacking frame picks the point";
    // Copied because the soldier sets its own field back to zero on arrival, and the distance is
    // still needed after that.
    const ih::Vec3 point = s->randomPoint;
    EXPECT_GT(glm::distance(point, player()->position()), 4.0f);
    Frame();
    EXPECT_EQ(s->animatorStae, "walk");
    const ih::Vec3 facing = s->entity()->forward();
    const ih::Vec3 to = point - s->entity()->position();
    // A direction is compared only when the point is more than half a metre away on the ground;
    // normalising a vector near zero would give a meaningless heading.
    if (glm::length(ih::Vec3(to.x, 0, to.z)) > 0.5f)
        EXPECT_GT(glm::dot(glm::normalize(ih::Vec3(to.x, 0, to.z)), facing), 0.99f) << "faces where it runs";
    ASSERT_TRUE(RunUntil(10, [&] { return !s->hasNewTarget; }));
    // Arrival means coming within 4 m of the point, not standing on it.
    EXPECT_LT(glm::distance(point, s->entity()->position()), 4.0f);
    EXPECT_EQ(s->randomPoint, ih::Vec3(0.0f));
    // Either state is accepted: the soldier may have stopped where it can fire or where it must
    // first close in or regain its view.
    EXPECT_TRUE(RunUntil(3, [&] { return s->animatorStae == "shoot" || s->animatorStae == "walk"; }));
}

struct DamageCase {
    std::vector<int32_t> hits;
    bool dead;
    const char* label;
    // Copies of the blood effect expected, one for each hit that the soldier survives.
    size_t blood;
};

class SoldierDamage : public SoldierWorld, public ::testing::WithParamInterface<DamageCase> {
protected:
    void SetUp() override {
        ih::Types().Add<Releases>();
        SoldierWorld::SetUp();
    }
};


TEST_P(SoldierDamage, DiesAtExactlyZero) {
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    auto* released = world->CreateEntity("Releases")->AddComponent<Releases>();
    // Hands the soldier a callback for its switch-off; the counter shows whether it ran and how
    // often.
    s->TakeDel(ih::Callback<>::Bind(released, &Releases::Bump));
    for (int32_t d : GetParam().hits) world->SendMessage(s->entity(), "TakeDamage", d);
    EXPECT_EQ(s->isDead, GetParam().dead);
    EXPECT_EQ(s->txtMesh->text, GetParam().label);
    EXPECT_EQ(Copies("Blood"), GetParam().blood);
    EXPECT_EQ(s->animMechanim->GetBool("dead"), GetParam().dead);
    // Just before the 3 s mark even a dead soldier is still active.
    Run(2.9);
    EXPECT_TRUE(s->entity()->activeSelf());
    // The repeated death must not start another timer, callback or log line. For the case that
    // survives its hits the call is made as well, at the end of the wait.
    s->Dead();  // again: still one switch-off
    Run(0.2);
    EXPECT_EQ(s->entity()->activeSelf(), !GetParam().dead);
    EXPECT_EQ(released->n, GetParam().dead ? 1 : 0);
    EXPECT_EQ(Lines({{"ev", "soldier.dead"}}).size(), GetParam().dead ? 1u : 0u);
}

// 30 + 70 reaches exactly 0 and kills, with blood for the first hit alone. 30 + 69 leaves 1, so
// both hits bleed and the soldier lives. 150 at once gives -50 and no blood, because the only hit
// was lethal.
INSTANTIATE_TEST_SUITE_P(Soldiers, SoldierDamage,
                         ::testing::Values(DamageCase{{30}, false, "70 % ", 1}, DamageCase{{30, 70}, true, "0 % ", 1},
                                           DamageCase{{30, 69}, false, "1 % ", 2},
                                           DamageCase{{150}, true, "-50 % ", 0}));

TEST_F(Soldiers, APooledSoldierComesBackWithFreshHealth) {
    TearDown();
    // Chosen before the second SetUp, so that the soldier is built for use with the pool.
    soldierPoolMan = true;
    SetUp();
    Load(BaseScene("", false));
    pool()->enemiesPrefab = ih::TemplateRef{lib->FindTemplate("Soldier")};
    ih::Entity* e = pool()->InstantaiateEnemies();
    auto* s = e->GetComponent<HumanoidAi>();
    e->SetPosition({0, 0, 0});
    e->SetActive(true);
    PlayerAhead(s, 8);
    ASSERT_TRUE(RunUntil(2, [&] { return s->animatorStae == "shoot"; }));
    s->TakeDamage(100);
    Run(3.1);
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(e->parent(), pool()->entity()) << "back in the pool";
    // Asking again returns the very same entity, which makes the checks below a test of reuse and
    // not of a fresh copy.
    EXPECT_EQ(pool()->InstantaiateEnemies(), e);
    e->SetParent(nullptr);
    e->SetPosition({0, 0, 0});
    e->SetActive(true);
    // No frame has run since activation, so health, label and animation flag must be reset by then
    // and not on a later update.
    EXPECT_EQ(s->currentHealth, 100);
    EXPECT_FALSE(s->isDead);
    EXPECT_EQ(s->txtMesh->text, "100 % ");
    EXPECT_FALSE(s->animMechanim->GetBool("dead"));
    PlayerAhead(s, 8);
    // Shots of the first life are in the log as well, so the second life has to add to this count.
    const size_t shots = SoldierShots();
    EXPECT_TRUE(RunUntil(3, [&] { return SoldierShots() > shots; })) << "it fights again";
    // Longer than the 3 s switch-off delay, so a timer left over from the earlier death would have
    // shown itself by now.
    Run(3.5);
    EXPECT_TRUE(e->activeSelf()) << "the last life's switch-off is not carried over";
}

TEST_F(Soldiers, HoldsTheGunByBothHandsWhileAlive) {
    TearDown();
    soldierFields = R"(, "useIK": true, "useLeftIk": true, "userightIk": true)";
    SetUp();
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    Frame();
    ih::Animator* a = s->animMechanim.get();
    // Each hand is paired with the child entity it should reach, so one loop body checks both.
    for (auto [goal, path] : {std::pair{ih::AvatarIKGoal::LeftHand, "Soldier/LeftGoal"},
                              std::pair{ih::AvatarIKGoal::RightHand, "Soldier/RightGoal"}}) {
        const ih::Entity* g = Any(path);
        EXPECT_FLOAT_EQ(a->GetIKPositionWeight(goal), 1);
        EXPECT_FLOAT_EQ(a->GetIKRotationWeight(goal), 1);
        EXPECT_LT(glm::distance(a->GetIKPosition(goal), g->position()), 1e-4f);
        // A quaternion and its negative describe the same rotation, hence the absolute value;
        // close to 1 means the two rotations agree.
        EXPECT_GT(std::abs(glm::dot(a->GetIKRotation(goal), g->rotation())), 0.9999f);
    }
    // Releasing one hand must leave the other attached, so the two options are independent at run
    // time.
    s->userightIk = false;
    Frame();
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(ih::AvatarIKGoal::RightHand), 0);
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(ih::AvatarIKGoal::LeftHand), 1);
    s->TakeDamage(100);
    Frame();
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(ih::AvatarIKGoal::LeftHand), 0) << "the dead let go";
}

TEST_F(Soldiers, TheHealthBarShowsOnSAndHidesOnH) {
    // The input system is added before the scene loads, so the soldier finds it from its first
    // frame.
    auto* input = world->AddSystem<ih::Input>();
    Load(BaseScene("", false));
    HumanoidAi* s = Soldier({0, 0, 0});
    EXPECT_FALSE(s->canvas->activeSelf());
    EXPECT_FALSE(s->txtMesh->entity()->activeSelf());
    s->TakeDamage(50);
    input->SetKey("S", true);
    Frame();
    // Released after a single frame, yet the bar stays visible: the key switches it on and need
    // not be held.
    input->SetKey("S", false);
    EXPECT_TRUE(s->showHealth);
    EXPECT_TRUE(s->canvas->activeSelf());
    EXPECT_TRUE(s->txtMesh->entity()->activeSelf());
    Frame();
    const float first = s->health->fillAmount();
    EXPECT_LT(first, 1.0f);
    Run(3);
    // Half the health is gone, so the bar sinks from full toward 0.5. After 3 s it must be lower
    // than at first but still above its goal, which rules out a jump.
    EXPECT_LT(s->health->fillAmount(), first) << "moves toward 0.5 a little each frame";
    EXPECT_GT(s->health->fillAmount(), 0.5f);
    input->SetKey("H", true);
    Frame();
    EXPECT_FALSE(s->showHealth);
    EXPECT_FALSE(s->canvas->activeSelf());
}

// The eagle hovering 12 m over the street: the soldier walks below it, quietly.
TEST_F(Soldiers, AFlyingTargetIsFollowedOnTheGroundBelowIt) {
    Load(BaseScene("", false));
    fixtures::LogCapture log;
    HumanoidAi* s = Soldier({0, 0, 0});
    // The straight distance is about 17 m, between the attack and detection ranges, so the soldier
    // should walk rather than fire.
    player()->SetPosition(s->entity()->position() + ih::Vec3(0, 12, 12));
    Run(3);
    EXPECT_EQ(s->animatorStae, "walk");
    EXPECT_GT(s->entity()->position().z, 5.0f);
    EXPECT_LT(s->entity()->position().y, 1.0f);
    // A point 12 m up is off the mesh, so a soldier heading for it directly could complain on its
    // way; none of that may appear in the log.
    EXPECT_EQ(log.Count("no reachable point"), 0);
}

TEST_F(Soldiers, WithoutAnAgentItStandsAndSaysSoOnce) {
    // A bare soldier: no agent, and no state machine either.
    fixtures::ExpectedErrors expected{"navigation agent component not found",
                                      "no animation state machine component"};
    Load(BaseScene("", false));
    fixtures::LogCapture log;
    log.ExpectErrors("Bare: no animation state machine component").ExpectErrors("Bare: navigation agent component not found");
    ih::Entity* e = world->CreateEntity("Bare");
    e->SetPosition({0, 0, 0});
    auto* s = e->AddComponent<HumanoidAi>();
    Frame();  // its start stops the agent it does not have
    // The first frame has already asked for a stop without an agent, and these calls repeat it.
    // The counts below show that the soldier reports each problem once and then keeps quiet.
    for (int i = 0; i < 3; ++i) s->Stop(nullptr);
    s->Move(nullptr, ih::Vec3(5, 0, 5));
    Run(1);
    EXPECT_EQ(log.Count("navigation agent component not found"), 1);
    EXPECT_EQ(log.Count("Stop without a navigation agent"), 1);
    // Move was given a real destination and a second to act, so an unchanged position shows that
    // without an agent the request has no effect.
    EXPECT_EQ(e->position(), ih::Vec3(0.0f));
}

}  // namespace
}  // namespace guardtest
