// The patrol guard on a real navigation mesh with real physics casts: its modes, its route,
// its shots and the two ways they hurt the player, its hits, death and return to the pool.
#include <gtest/gtest.h>

#include "engine/kits/minimap_marker.h"
#include "engine/kits/shooter_character.h"
#include "fixtures/guard_world.h"

namespace guardtest {
namespace {

using ironhawk::AIType;
using ironhawk::HEnemy;

// Adds nothing to the fixture. It gives the tests without parameters a suite name of their own.
class Guards : public GuardWorld {};

// The distance is measured between the two objects' positions, so the player stands level
// with the guard (the mesh lifts the guard a little above the ground).
struct RangeCase {
    float distance;
    bool fires;
};

class StationaryAttackRange : public GuardWorld, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(StationaryAttackRange, FiresWithinAttackDistanceAndIdlesBeyond) {
    Load(BaseScene("", false));
    HEnemy* g = Spawn({0, 0, 0}, AIType::stationaryAttack);
    // The guard settles on the mesh before its position is read. Otherwise its lift would add to
    // the distance: with 0.1 m of height, 20 m becomes about 20.0003 and falls outside the range.
    Frame();
    player()->SetPosition(g->entity()->position() + ih::Vec3(0, 0, GetParam().distance));
    const double start = world->time().time;
    // Long enough for the checks at 2, 3.5 and 5 s and too short for the one at 6.5 s, hence
    // exactly three shots.
    Run(5.2);
    auto* probe = player()->GetComponent<DamageProbe>();
    if (GetParam().fires) {
        // Checking after 2 s, then every 1.5 s.
        const auto shots = Lines({{"ev", "sound"}, {"clip", "fire"}});
        // An assertion that stops the test, because the lines below index into the list.
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_NEAR(shots[0]["t"].get<double>() - start, 2.0, 0.02);
        EXPECT_NEAR(shots[1]["t"].get<double>() - start, 3.5, 0.02);
        EXPECT_EQ(probe->received, (std::vector<int32_t>{2, 2, 2})) << "\"ApplyDamage\" with health.damage";
        EXPECT_TRUE(g->isShooting);
        EXPECT_TRUE(g->animator.anim->GetBool("shoot"));
    } else {
        EXPECT_EQ(Shots(), 0u);
        EXPECT_TRUE(probe->received.empty());
        EXPECT_FALSE(g->isShooting);
        EXPECT_TRUE(g->animator.anim->GetBool("idle"));
        EXPECT_FALSE(g->animator.anim->GetBool("shoot"));
    }
}

// The two cases pin the limit from both sides: exactly 20 m still counts as within range, 20.5 m
// does not.
INSTANTIATE_TEST_SUITE_P(Guards, StationaryAttackRange, ::testing::Values(RangeCase{20.0f, true}, RangeCase{20.5f, false}));

// Init run again on an active guard (a scene binding may call it) restarts its one check.
TEST_F(Guards, InitAgainWhileActiveKeepsOneRepeatingCheck) {
    Load(BaseScene("", false));
    HEnemy* g = Spawn({0, 0, 0}, AIType::stationaryAttack);
    Frame();
    player()->SetPosition(g->entity()->position() + ih::Vec3(0, 0, 10));
    // If the check from the activation survived this call, two would run side by side and the
    // count below would be six.
    g->Init();
    Run(5.2);
    EXPECT_EQ(Shots(), 3u) << "at 2, 3.5 and 5 s, not twice each";
}

TEST_F(Guards, APatrolRouteABCFromIndexZeroIsWalkedBThenCThenA) {
    // The player stands more than 49 m from every point of the route, far beyond the attack
    // distance, so nothing interrupts the walk.
    Load(BaseScene("", true, {-35, 0, 35}));
    ih::Entity* a = Marker("A", {-8, 0, -8});
    ih::Entity* b = Marker("B", {8, 0, -8});
    ih::Entity* c = Marker("C", {8, 0, 8});
    // The guard is taken from the pool by hand because it comes out inactive. Its type and whole
    // route are set before SetActive starts its checks.
    ih::Entity* e = pool()->InstantaiateEnemies();
    e->SetPosition(a->position());
    auto* g = e->GetComponent<HEnemy>();
    g->aiType = AIType::patrol;
    for (ih::Entity* w : {a, b, c}) g->SetPatrolPoints(w);
    e->SetActive(true);

    std::vector<std::string> targets;
    std::vector<float> arrivals;  // distance to each waypoint when it counted as reached
    ih::Entity* last = nullptr;
    bool wasWalking = false;
    // The condition runs again and again during the walk and serves as a recorder. It notes each
    // change of target, and it notes an arrival when isWayTarget drops from true to false. The
    // fourth target ends the run, by which time three waypoints have been reached.
    RunUntil(45, [&] {
        if (g->currentTarget.get() != last) {
            last = g->currentTarget.get();
            targets.push_back(last->name());
        }
        if (wasWalking && !g->isWayTarget) arrivals.push_back(HEnemy::CalculateDistance(e, last));
        // Updated last, so that the comparison above sees the value from the previous call.
        wasWalking = g->isWayTarget;
        return targets.size() == 4;
    });
    // The index moves on before a waypoint is chosen. From 0 it goes to 1 (B), 2 (C), wraps to 0
    // (A) and then to 1 (B) again, so the guard that stands at A does not pick A first.
    EXPECT_EQ(targets, (std::vector<std::string>{"B", "C", "A", "B"}));
    ASSERT_GE(arrivals.size(), 3u) << "it walked the mesh to each of them";
    for (float d : arrivals) EXPECT_LE(d, 1.0f);
    EXPECT_TRUE(g->animator.anim->GetBool("walk"));
    EXPECT_EQ(Shots(), 0u) << "the player is far away";
}

TEST_F(Guards, APatrolGuardAlertsFiresAndStandsThenReturnsToItsRouteWhenThePlayerIsFarEnough) {
    Load(BaseScene("", true, {-35, 0, 35}));
    ih::Entity* a = Marker("A", {0, 0, -10});
    ih::Entity* b = Marker("B", {0, 0, 10});
    HEnemy* g = Spawn({0, 0, -10}, AIType::patrol);
    g->SetPatrolPoints(a);
    g->SetPatrolPoints(b);
    // The first check comes 2 s after activation, so the guard has just set off.
    Run(2.1);
    ASSERT_TRUE(g->isWayTarget);
    // The route runs along x = 0 from z = -10 to 10, so the player is at most about 14.1 m away
    // wherever the guard is on it.
    player()->SetPosition({10, 0, 0});
    // Checks are 1.5 s apart, so 2 s is sure to contain one. That same check raises the alert and
    // fires the first shot.
    ASSERT_TRUE(RunUntil(2, [&] { return g->isAlert; }));
    EXPECT_TRUE(g->isShooting);
    EXPECT_FALSE(g->isWayTarget);
    EXPECT_TRUE(g->locomotion.agent->isStopped());
    EXPECT_EQ(Shots(), 1u);
    EXPECT_LT(player()->GetComponent<ih::ShooterCharacter>()->currentHealth, 100.0f);

    // Between attackDistance and distanceToLostOnALert it keeps firing from where it stands.
    player()->SetPosition({0, 0, 28});
    // Exactly one check interval, which allows one more shot.
    Run(1.5);
    EXPECT_TRUE(g->isAlert);
    EXPECT_EQ(Shots(), 2u);
    const ih::Vec3 stood = g->entity()->position();
    player()->SetPosition({-35, 0, 35});
    ASSERT_TRUE(RunUntil(2, [&] { return !g->isAlert; }));
    EXPECT_FALSE(g->isShooting);
    EXPECT_TRUE(g->isWayTarget);
    EXPECT_FALSE(g->locomotion.agent->isStopped());
    Run(1);
    EXPECT_GT(glm::distance(g->entity()->position(), stood), 1.0f) << "walking again";
}

TEST_F(Guards, TwoHitsHalfASecondApartKeepItHitUntilOneSecondAfterTheSecond) {
    Load(BaseScene(""));
    HEnemy* g = Spawn({0, 0, 0}, AIType::stationary);
    Frame();
    g->TakeDamage(10);
    Run(0.5);
    g->TakeDamage(10);
    // The first hit's clear was due 1 s after it and the second's is due at 1.5 s. This point is
    // 1.45 s after the first hit, where only a cancelled first clear leaves the flag set. The next
    // step reaches 1.55 s.
    Run(0.95);
    EXPECT_TRUE(g->isHited) << "the first hit's clear was cancelled";
    Run(0.1);
    EXPECT_FALSE(g->isHited);
    EXPECT_FLOAT_EQ(g->health.currentHealth, 80.0f);
}

TEST_F(Guards, AGuardAtExactlyZeroHealthDiesOnceCriesAndIgnoresLaterDamage) {
    Load(BaseScene(""));
    HEnemy* g = Spawn({0, 0, 0}, AIType::stationary);
    int deaths = 0;
    g->OnDeadCallerAction(ih::Callback<>::Lambda(nullptr, [&] { ++deaths; }));
    Frame();
    // Leaves 40 health, so the message of 40 further down lands on exactly zero, the edge between
    // alive and dead.
    g->TakeDamage(60);
    EXPECT_TRUE(g->health.isAlive);
    // Also as the named message with a 32-bit int; a float carries no damage to it.
    world->SendMessage(g->entity(), "TakeDamage", 40.0f);
    EXPECT_TRUE(g->health.isAlive);
    world->SendMessage(g->entity(), "TakeDamage", int32_t(40));
    EXPECT_FALSE(g->health.isAlive);
    EXPECT_FLOAT_EQ(g->health.currentHealth, 0.0f);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(g->locomotion.agent->isStopped());
    EXPECT_FLOAT_EQ(g->aud->volume, 1.0f);
    const auto cries = Lines({{"ev", "sound"}, {"op", "oneshot"}, {"source", "Guard"}});
    ASSERT_EQ(cries.size(), 1u);
    EXPECT_TRUE(cries[0]["clip"] == "death1" || cries[0]["clip"] == "death2");

    // Damage after death is tried both ways, by direct call and by message, since either could run
    // the death callback again or take health below zero.
    g->TakeDamage(50);
    world->SendMessage(g->entity(), "TakeDamage", int32_t(50));
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(g->health.currentHealth, 0.0f);
    Run(3);
    EXPECT_EQ(Shots(), 0u) << "a dead guard decides nothing";
}

TEST_F(Guards, ADeadGuardReturnsToThePoolFourSecondsLaterParkedInactiveWithItsMarkerOn) {
    Load(BaseScene(""));
    // A second guard that stays alive. The last line of the test uses it to show that only the
    // dead one left the scene.
    HEnemy* first = Spawn({0, 0, 0}, AIType::patrol);
    HEnemy* g = Spawn({4, 0, 0}, AIType::patrol);
    g->SetPatrolPoints(Marker("A", {4, 0, 4}));
    // Switched off beforehand, so that finding it on later proves that the return to the pool
    // restores it.
    g->entity()->GetComponent<ih::MinimapMarker>()->SetEnabled(false);
    Frame();
    g->TakeDamage(1000);
    // 3.9 s and then 4.1 s after the death, one on each side of the four-second delay.
    Run(3.9);
    EXPECT_TRUE(g->entity()->activeSelf());
    Run(0.2);
    ih::Entity* e = g->entity();
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(e->parent(), pool()->entity());
    EXPECT_EQ(e->localPosition(), ih::Vec3(1, 2, 3));
    EXPECT_TRUE(e->GetComponent<ih::MinimapMarker>()->enabled());
    // The route is emptied on return, so the next user of this guard does not inherit old
    // waypoints.
    EXPECT_TRUE(g->patrolData.wayPointsList.empty());
    ASSERT_EQ(pool()->enemies.size(), 1u);
    EXPECT_EQ(pool()->InstantaiateEnemies(), e);
    EXPECT_TRUE(first->entity()->activeSelf());
}

class GuardsWithoutPoolMan : public GuardWorld {
protected:
    // Set in the constructor because the test framework calls SetUp only after the fixture is
    // built, and the world has to be set up with this choice already made.
    GuardsWithoutPoolMan() { guardPoolMan = false; }
};

TEST_F(GuardsWithoutPoolMan, ADeadGuardWithoutPoolManStaysWhereItFell) {
    Load(BaseScene(""));
    HEnemy* g = Spawn({3, 0, 3}, AIType::stationary);
    Frame();
    const ih::Vec3 at = g->entity()->position();
    g->TakeDamage(1000);
    // Longer than the four seconds after which a guard with a PoolMan would be taken away.
    Run(5);
    EXPECT_TRUE(g->entity()->activeSelf());
    EXPECT_EQ(g->entity()->position(), at);
    EXPECT_TRUE(pool()->enemies.empty());
}

// A shot that meets a wall shows the bullet and sounds, but hurts nobody.
struct WallCase {
    bool wall;
    // The player's health expected after the one shot: 100 less 2 when it lands, the full 100 when
    // the wall takes it.
    float health;
};

class ShotsAndWalls : public GuardWorld, public ::testing::WithParamInterface<WallCase> {};

TEST_P(ShotsAndWalls, OnlyAShotThatReachesThePlayerHurtsItThroughTheShooterKit) {
    // The wall stands halfway between the guard at z = 0 and the player at z = 10, and reaches
    // from the ground to a height of 3 m.
    const std::string wall = R"(, {"name": "Wall", "position": [0, 1.5, 5], "components": [
        {"type": "BoxCollider", "size": [6, 3, 0.5]}]})";
    Load(BaseScene(GetParam().wall ? wall : "", true, {0, 0, 10}));
    HEnemy* g = Spawn({0, 0, 0}, AIType::stationaryAttack);
    // Just past the first check at 2 s and well before the next at 3.5 s, so there is a single
    // shot to examine.
    Run(2.05);
    EXPECT_EQ(Shots(), 1u);
    // The shot has taken its bullet out of the pool's list, so the bullet is looked for in the
    // world below.
    EXPECT_EQ(pool()->bullets.size(), 0u);
    auto* character = player()->GetComponent<ih::ShooterCharacter>();
    EXPECT_FLOAT_EQ(character->currentHealth, GetParam().health);
    if (!GetParam().wall) {
        EXPECT_EQ(character->lastDamage().sender.get(), g->entity());
        EXPECT_EQ(character->lastDamage().damageValue, 2);
        EXPECT_EQ(Lines({{"ev", "hit"}, {"target", "Player"}, {"damage", 2}}).size(), 1u);
    } else {
        EXPECT_TRUE(Lines({{"ev", "hit"}}).empty());
    }
    std::vector<ih::Entity*> bullets;
    // Bullets carry no tag of their own, so the search returns other untagged objects too and the
    // name has to pick them out.
    world->FindAllWithTag("Untagged", bullets);
    EXPECT_TRUE(std::any_of(bullets.begin(), bullets.end(), [](ih::Entity* e) { return e->name() == "Bullet"; }))
        << "a bullet effect from the pool, switched on";
    EXPECT_TRUE(g->shooting.muzzleFlash->activeSelf());
    Run(0.45);
    EXPECT_FALSE(g->shooting.muzzleFlash->activeSelf()) << "the flash is on for 0.4 s";
}

INSTANTIATE_TEST_SUITE_P(Guards, ShotsAndWalls, ::testing::Values(WallCase{false, 98.0f}, WallCase{true, 100.0f}));

TEST_F(Guards, EachActivationRunsExactlyOneCheck) {
    Load(BaseScene("", true, {0, 0, 10}));
    HEnemy* g = Spawn({0, 0, 0}, AIType::stationaryAttack);
    // The guard is switched off before its first check at 2 s. Had that check outlived the switch,
    // it would fire 1, 2.5 and 4 s after the second activation and make six shots instead of
    // three.
    Run(1);
    g->entity()->SetActive(false);
    g->entity()->SetActive(true);
    const double again = world->time().time;
    Run(5.05);
    const auto shots = Lines({{"ev", "sound"}, {"clip", "fire"}});
    ASSERT_EQ(shots.size(), 3u) << "at 2, 3.5 and 5 s after the second activation only";
    EXPECT_NEAR(shots[0]["t"].get<double>() - again, 2.0, 0.02);
}

TEST_F(Guards, AGuardReusedWithAShorterRouteStartsItAfresh) {
    Load(BaseScene("", true, {-35, 0, 35}));
    ih::Entity* a = Marker("A", {-6, 0, 0});
    ih::Entity* b = Marker("B", {0, 0, 0});
    ih::Entity* c = Marker("C", {6, 0, 0});
    ih::Entity* d = Marker("D", {0, 0, 8});
    HEnemy* g = Spawn({-6, 0, 0}, AIType::patrol);
    for (ih::Entity* w : {a, b, c}) g->SetPatrolPoints(w);
    // The guard must die while its index is 2. The next route has a single waypoint, for which a
    // leftover 2 would lie past the end.
    ASSERT_TRUE(RunUntil(20, [&] { return g->patrolData.currentWayIndex == 2; }));
    ASSERT_TRUE(g->isWayTarget);
    g->TakeDamage(1000);
    Run(4.1);
    ASSERT_FALSE(g->entity()->activeSelf());

    ih::Entity* e = pool()->InstantaiateEnemies();
    // The rest only means something if the pool hands back the very guard that died, with whatever
    // state it kept.
    ASSERT_EQ(e, g->entity());
    e->SetPosition({0, 0, 4});
    g->SetPatrolPoints(d);
    // Checked while the guard is still inactive: the progress on the old route is gone before
    // activation, whereas health is checked after it.
    EXPECT_EQ(g->patrolData.currentWayIndex, 0);
    EXPECT_FALSE(g->isWayTarget);
    e->SetActive(true);
    EXPECT_TRUE(g->health.isAlive);
    EXPECT_FLOAT_EQ(g->health.currentHealth, 100.0f);
    // Past the first check after reuse. With one waypoint the index moves on from 0 and wraps
    // straight back to 0, so D is the target.
    Run(2.05);
    EXPECT_EQ(g->currentTarget.get(), d);
    EXPECT_TRUE(g->isWayTarget);
}

}  // namespace
}  // namespace guardtest
