/*
 * Drives a NavCrowd over the shared test city at a fixed 60 Hz step and checks what its agents do.
 * The fixture builds a fresh crowd for each test. A test adds agents, gives them destinations and
 * calls Run, which updates the crowd and lets a callback watch positions after each step. Handles
 * returned by Add are the link between these calls, and IsNear is read only after an update that
 * follows a focus change. Expected paths come from the same city mesh, so the crowd and the plain
 * mesh queries are held against each other.
 */
#include "engine/nav/nav_crowd.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "fixtures/log_capture.h"
#include "nav_test_city.h"

namespace ih {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Drops y, since an agent's height on the mesh can differ a little from the flat goal it was
// given.
float Horizontal(const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

class NavCrowdTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        crowd_ = NavCrowd::Create(navtest::City(), NavCrowdSettings{}, &error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use crowd_
        // without a null check.
        ASSERT_TRUE(crowd_) << error;
    }
    // Steps until done() or the frame limit; true when done() held.
    template <class F>
    bool Run(int frames, F done) {
        // The predicate is asked after each update, so at least one step happens before it can
        // hold. Tests lean on this in two more ways: a predicate that returns false makes a fixed
        // wait, such as 120 frames for 2 s, and one that records values before returning false
        // works as a probe run once per update.
        for (int i = 0; i < frames; ++i) {
            crowd_->Update(kDt);
            if (done()) return true;
        }
        return false;
    }
    std::unique_ptr<NavCrowd> crowd_;
};

struct Walk {
    float speed, acceleration, stoppingDistance;
};

class NavCrowdWalk : public NavCrowdTest, public testing::WithParamInterface<Walk> {};

TEST_P(NavCrowdWalk, ReachesAPointBehindTheBlockWithinBoundsAndStops) {
    const Walk w = GetParam();
    const navtest::Box& block = navtest::Boxes()[0];
    const glm::vec3 goal(0, 0, 9);
    NavAgentParams params;
    params.speed = w.speed;
    params.acceleration = w.acceleration;
    params.stoppingDistance = w.stoppingDistance;
    const NavAgentId id = crowd_->Add({0, 0, -9}, params);
    ASSERT_TRUE(id);
    ASSERT_TRUE(crowd_->SetDestination(id, goal));

    // Sampled before the first update, so the very first step and the first change of velocity
    // count towards the maxima too.
    glm::vec3 pos = crowd_->Position(id), vel = crowd_->Velocity(id);
    float maxStep = 0, maxDv = 0;
    bool checkedRemaining = false;
    const bool arrived = Run(60 * 30, [&] {
        const glm::vec3 p = crowd_->Position(id), v = crowd_->Velocity(id);
        maxStep = std::max(maxStep, Horizontal(p, pos));
        maxDv = std::max(maxDv, glm::distance(v, vel));
        // Checked at every step, because an agent cutting through the block could still arrive at
        // the goal on time.
        EXPECT_FALSE(navtest::InFootprint(block, p));
        pos = p;
        vel = v;
        // Compared once, on the first update that has a path. Later the two lengths shrink
        // together and would add little.
        if (!checkedRemaining && crowd_->HasPath(id)) {
            // The remaining distance follows the path, not the straight line.
            const auto remaining = crowd_->RemainingDistance(id);
            const auto expected = navtest::City().PathLength(p, goal);
            EXPECT_TRUE(remaining && expected);
            if (remaining && expected) {
                EXPECT_NEAR(*remaining, *expected, 0.5f);
            }
            // The straight line runs through the block, so a remaining distance that merely
            // measured it would fail here. The half metre demands a real detour.
            EXPECT_GT(remaining.value_or(0), Horizontal(p, goal) + 0.5f);
            checkedRemaining = true;
        }
        return crowd_->Arrived(id);
    });
    ASSERT_TRUE(arrived);
    // For the first set of parameters a step may be at most 3.5 / 60 = 0.058 m and a change of
    // velocity 8 / 60 = 0.133 m/s. The extra 1e-3 absorbs float rounding.
    EXPECT_LE(maxStep, w.speed * kDt + 1e-3f);
    EXPECT_LE(maxDv, w.acceleration * kDt + 1e-3f);

    // Comes to rest inside the stopping distance, and not far short of it.
    Run(120, [] { return false; });
    const glm::vec3 rest = crowd_->Position(id);
    EXPECT_LT(glm::length(crowd_->Velocity(id)), 0.01f);
    EXPECT_LE(Horizontal(rest, goal), w.stoppingDistance + 0.1f);
    // With a stopping distance of 2.5 the agent must rest between 1.25 and 2.6 m from the goal.
    // With 0 this lower bound always holds, and the line above alone demands a rest within 0.1 m.
    EXPECT_GE(Horizontal(rest, goal), w.stoppingDistance * 0.5f);
    ASSERT_TRUE(crowd_->RemainingDistance(id));
    EXPECT_LE(*crowd_->RemainingDistance(id), w.stoppingDistance + 0.1f);
    EXPECT_TRUE(crowd_->Arrived(id));
}

// The sets differ in pace, braking and stopping distance at once. The second, with a stopping
// distance of 0, has to come to rest on the goal itself.
INSTANTIATE_TEST_SUITE_P(Params, NavCrowdWalk,
                         testing::Values(Walk{3.5f, 8.0f, 1.0f}, Walk{1.5f, 2.0f, 0.0f},
                                         Walk{6.0f, 20.0f, 2.5f}));

TEST_F(NavCrowdTest, HaltedAgentStandsAndResumes) {
    const glm::vec3 goal(0, 0, 9);
    const NavAgentId id = crowd_->Add({0, 0, -9}, NavAgentParams{});
    ASSERT_TRUE(crowd_->SetDestination(id, goal));
    Run(60, [] { return false; });
    // The agent must really be walking first, or the halt below would prove nothing.
    ASSERT_GT(glm::length(crowd_->Velocity(id)), 1.0f);

    crowd_->SetHalted(id, true);
    EXPECT_TRUE(crowd_->IsHalted(id));
    // Taken right after the halt and before another update, so a glide while braking would show as
    // a drift above 1e-4 m. Halting is expected to stop the agent dead.
    const glm::vec3 held = crowd_->Position(id);
    Run(120, [] { return false; });
    EXPECT_LT(glm::distance(crowd_->Position(id), held), 1e-4f);
    EXPECT_EQ(crowd_->Velocity(id), glm::vec3(0.0f));
    // A halt suspends the walk without cancelling it: destination and path survive, which is why
    // clearing the halt is enough to go on without a new SetDestination.
    EXPECT_TRUE(crowd_->Destination(id));
    EXPECT_TRUE(crowd_->HasPath(id));
    EXPECT_FALSE(crowd_->Arrived(id));

    crowd_->SetHalted(id, false);
    EXPECT_TRUE(Run(60 * 20, [&] { return crowd_->Arrived(id); }));
    EXPECT_LT(glm::distance(crowd_->Position(id), goal), 0.3f);
}

TEST_F(NavCrowdTest, HeadOnAgentsPassEachOther) {
    NavAgentParams params;
    params.stoppingDistance = 0.2f;
    // Each agent's start is the other's goal, so both want the same straight line in opposite
    // directions and one of them has to give way.
    const glm::vec3 west(-10, 0, 20), east(10, 0, 20);
    const NavAgentId a = crowd_->Add(west, params), b = crowd_->Add(east, params);
    ASSERT_TRUE(crowd_->SetDestination(a, east));
    ASSERT_TRUE(crowd_->SetDestination(b, west));
    float closest = 1e9f;
    const bool done = Run(60 * 30, [&] {
        // Tracks the smallest gap over the whole walk, since an overlap in the middle would be
        // gone by the time both arrive.
        closest = std::min(closest, Horizontal(crowd_->Position(a), crowd_->Position(b)));
        return crowd_->Arrived(a) && crowd_->Arrived(b);
    });
    EXPECT_TRUE(done);
    Run(120, [] { return false; });  // braking
    // Allows a fifth of overlap between the two circles. For a radius of 0.5 the centres would
    // have to stay more than 0.8 m apart.
    EXPECT_GT(closest, 0.8f * (2 * params.radius));
    EXPECT_LT(Horizontal(crowd_->Position(a), east), 0.3f);
    EXPECT_LT(Horizontal(crowd_->Position(b), west), 0.3f);
}

TEST_F(NavCrowdTest, AgentsSentToTheSamePointEndApart) {
    const NavAgentId a = crowd_->Add({-10, 0, 20}, NavAgentParams{});
    const NavAgentId b = crowd_->Add({10, 0, 20}, NavAgentParams{});
    ASSERT_TRUE(crowd_->SetDestination(a, {0, 0, 20}));
    ASSERT_TRUE(crowd_->SetDestination(b, {0, 0, 20}));
    // Waits a fixed 15 s instead of asking for arrival, because two bodies cannot both stand on
    // the one point. What counts is where they settle: apart from each other, yet each close to
    // the goal.
    Run(60 * 15, [] { return false; });
    EXPECT_GT(Horizontal(crowd_->Position(a), crowd_->Position(b)), 0.9f);
    EXPECT_LT(Horizontal(crowd_->Position(a), {0, 0, 20}), 2.0f);
    EXPECT_LT(Horizontal(crowd_->Position(b), {0, 0, 20}), 2.0f);
}

TEST_F(NavCrowdTest, DestinationsOffTheMeshGoToTheNearestReachablePoint) {
    const NavAgentId id = crowd_->Add({0, 0, -9}, NavAgentParams{});
    ASSERT_TRUE(id);
    // Boxes are picked by position in the list, so reordering the city's boxes changes what this
    // test stands on.
    const navtest::Box& block = navtest::Boxes()[0];
    const navtest::Box& roof = navtest::Boxes()[4];

    // Inside the block: the nearest point outside it.
    ASSERT_TRUE(crowd_->SetDestination(id, {0, 1, 0}));
    ASSERT_TRUE(crowd_->Destination(id));
    EXPECT_FALSE(navtest::InFootprint(block, *crowd_->Destination(id), 0.3f));
    EXPECT_TRUE(Run(60 * 20, [&] { return crowd_->Arrived(id); }));

    // On a roof no path reaches: the ground beside it instead.
    ASSERT_TRUE(crowd_->SetDestination(id, roof.centre + glm::vec3(0, roof.half.y, 0)));
    // The request was at the top of the roof, so a height near 0 shows that the point was moved
    // down to ground the agent can walk to.
    EXPECT_NEAR(crowd_->Destination(id)->y, 0.0f, 0.25f);
    EXPECT_FALSE(navtest::InFootprint(roof, *crowd_->Destination(id), 0.3f));

    // Nothing reachable in reach, or nonsense: refused, and the agent stands.
    for (const glm::vec3& p : {navtest::kPlatform, glm::vec3(0, 60, 0), glm::vec3(NAN, 0, 0)}) {
        EXPECT_FALSE(crowd_->SetDestination(id, p));
        EXPECT_FALSE(crowd_->Destination(id));
        EXPECT_FALSE(crowd_->HasPath(id));
    }
    Run(60, [] { return false; });
    EXPECT_LT(glm::length(crowd_->Velocity(id)), 0.01f);
    EXPECT_FALSE(crowd_->RemainingDistance(id));
}

TEST_F(NavCrowdTest, HandlesOfAnotherCrowdAreRefused) {
    std::string error;
    auto other = NavCrowd::Create(navtest::City(), NavCrowdSettings{}, &error);
    ASSERT_TRUE(other) << error;
    const NavAgentId mine = crowd_->Add({0, 0, -9}, NavAgentParams{});
    // Both crowds are new, so their first agents get the same index. The index alone cannot tell
    // the handles apart, and a mix-up would hit a live agent.
    const NavAgentId theirs = other->Add({0, 0, -9}, NavAgentParams{});  // same slot
    ASSERT_TRUE(mine && theirs);
    ASSERT_EQ(mine.index, theirs.index);

    fixtures::LogCapture log;
    log.ExpectErrors("belongs to another crowd");
    EXPECT_FALSE(other->IsValid(mine));
    EXPECT_FALSE(other->SetDestination(mine, {0, 0, 9}));
    other->Remove(mine);
    // Three calls were given the foreign handle but two messages are expected, which fits IsValid
    // answering quietly while SetDestination and Remove each report it.
    EXPECT_EQ(log.Count("belongs to another crowd"), 2);
    // Had either call gone by the index, this agent would now be gone or have a destination.
    EXPECT_TRUE(other->IsValid(theirs));
    EXPECT_FALSE(other->Destination(theirs));
    EXPECT_EQ(other->agentCount(), 1);
    EXPECT_TRUE(crowd_->IsValid(mine));
}

TEST_F(NavCrowdTest, HandlesGoStaleAndBadAgentsAreRefused) {
    const NavAgentId a = crowd_->Add({0, 0, -9}, NavAgentParams{});
    ASSERT_TRUE(a);
    crowd_->Remove(a);
    EXPECT_FALSE(crowd_->IsValid(a));
    const NavAgentId b = crowd_->Add({0, 0, -9}, NavAgentParams{});  // reuses the slot
    ASSERT_TRUE(b);
    // The slot is the same, so the handle has to carry more than the index for the old one to be
    // told from the new.
    EXPECT_NE(a, b);
    EXPECT_FALSE(crowd_->IsValid(a));
    EXPECT_FALSE(crowd_->SetDestination(a, {0, 0, 9}));
    // Must not remove b, which now lives in the slot that a once named; the count of 1 below
    // confirms it.
    crowd_->Remove(a);  // ignored
    EXPECT_TRUE(crowd_->IsValid(b));
    EXPECT_EQ(crowd_->agentCount(), 1);

    NavAgentParams tooWide;
    tooWide.radius = 5;
    NavAgentParams nanSpeed;
    nanSpeed.speed = NAN;
    EXPECT_FALSE(crowd_->Add({0, 60, 0}, NavAgentParams{}));  // far off the mesh
    EXPECT_FALSE(crowd_->Add({0, 0, -9}, tooWide));
    EXPECT_FALSE(crowd_->Add({0, 0, -9}, nanSpeed));

    NavCrowdSettings small;
    // With room for two, the third Add must fail although its point is as walkable as the others.
    // The agents stand 3 m apart to keep them out of each other's way.
    small.maxAgents = 2;
    std::string error;
    auto tiny = NavCrowd::Create(navtest::City(), small, &error);
    ASSERT_TRUE(tiny) << error;
    EXPECT_TRUE(tiny->Add({0, 0, -9}, NavAgentParams{}));
    EXPECT_TRUE(tiny->Add({0, 0, -12}, NavAgentParams{}));
    EXPECT_FALSE(tiny->Add({0, 0, -15}, NavAgentParams{}));
    // A crowd without room for a single agent is refused at creation.
    small.maxAgents = 0;
    EXPECT_FALSE(NavCrowd::Create(navtest::City(), small, &error));
}

TEST_F(NavCrowdTest, WarpKeepsTheDestination) {
    const glm::vec3 goal(10, 0, 20);
    const NavAgentId id = crowd_->Add({0, 0, -9}, NavAgentParams{});
    ASSERT_TRUE(crowd_->SetDestination(id, goal));
    Run(30, [] { return false; });
    // Moves the agent to the far side of the block in mid-walk, so the path it was following no
    // longer fits and a new one is needed from here.
    ASSERT_TRUE(crowd_->Warp(id, {-10, 0, 20}));
    EXPECT_LT(Horizontal(crowd_->Position(id), {-10, 0, 20}), 0.1f);
    EXPECT_EQ(crowd_->Velocity(id), glm::vec3(0.0f));
    // No second SetDestination is made: arriving proves that the goal outlived the warp and that
    // the path was found again.
    EXPECT_TRUE(Run(60 * 20, [&] { return crowd_->Arrived(id); }));
    EXPECT_LT(Horizontal(crowd_->Position(id), goal), 0.3f);
    EXPECT_FALSE(crowd_->Warp(id, {0, 60, 0}));
}

TEST_F(NavCrowdTest, SpeedChangesApplyWhileWalking) {
    const NavAgentId id = crowd_->Add({-10, 0, 20}, NavAgentParams{});
    ASSERT_TRUE(crowd_->SetDestination(id, {10, 0, 20}));
    Run(60, [] { return false; });
    crowd_->SetSpeed(id, 1.0f);
    crowd_->SetAcceleration(id, 4.0f);
    Run(60, [] { return false; });  // time to slow down
    glm::vec3 pos = crowd_->Position(id);
    float maxStep = 0;
    // The predicate is only a probe here, taking the largest step over one second.
    Run(60, [&] {
        maxStep = std::max(maxStep, Horizontal(crowd_->Position(id), pos));
        pos = crowd_->Position(id);
        return false;
    });
    EXPECT_LE(maxStep, 1.0f * kDt + 1e-3f);
    // The lower bound of 0.0083 m per step makes sure the agent slowed down to the new speed and
    // did not simply stop.
    EXPECT_GT(maxStep, 0.5f * kDt);
    crowd_->SetSpeed(id, -1.0f);  // refused
    crowd_->SetAcceleration(id, 0.0f);
    crowd_->SetStoppingDistance(id, NAN);
    // Bad values must leave the earlier ones in force, so the agent keeps walking at about 1 m/s.
    // Ten updates at 4 m/s² leave room for a change of 0.67 m/s, enough to notice.
    Run(10, [] { return false; });
    EXPECT_GT(glm::length(crowd_->Velocity(id)), 0.5f);
}

}  // namespace
}  // namespace ih

namespace ih {
namespace {

// The focus: near agents steer in full, far ones cheaply, one on the edge does not flap, and
// far agents still walk round the block to their goals.
TEST_F(NavCrowdTest, AgentsOutOfTheFocusWalkCheaplyAndStillArrive) {
    NavAgentParams params;
    const NavAgentId nearby = crowd_->Add({0, 0, -9}, params);
    const NavAgentId far = crowd_->Add({-9, 0, -9}, params);
    ASSERT_TRUE(nearby && far);
    // IsNear reflects the last update, so each change of focus below is followed by one before it
    // is asked.
    crowd_->Update(kDt);
    EXPECT_TRUE(crowd_->IsNear(nearby) && crowd_->IsNear(far)) << "no focus: all in full";

    // The far agent stands 9 m from the centre. Even with the margin the edge is at 5 × 1.1 = 5.5
    // m, so it drops out.
    crowd_->SetFocus(glm::vec3(0, 0, -9), 5);
    crowd_->Update(kDt);
    EXPECT_TRUE(crowd_->IsNear(nearby));
    EXPECT_FALSE(crowd_->IsNear(far));
    // 8.8 × 1.1 = 9.68 would keep an agent that was already in, but this one is out and needs to
    // be within 8.8 itself. The result depends on the state left by the step before, so the order
    // of these blocks matters.
    crowd_->SetFocus(glm::vec3(0, 0, -9), 8.8f);  // the far one is 9 away: within the margin
    crowd_->Update(kDt);
    EXPECT_FALSE(crowd_->IsNear(far)) << "it comes in only inside the radius";
    crowd_->SetFocus(glm::vec3(0, 0, -9), 9.5f);
    crowd_->Update(kDt);
    EXPECT_TRUE(crowd_->IsNear(far));
    crowd_->SetFocus(glm::vec3(0, 0, -9), 8.5f);  // 9 is within 8.5 × 1.1
    crowd_->Update(kDt);
    EXPECT_TRUE(crowd_->IsNear(far)) << "and leaves only beyond the margin";

    // A valid focus far away is set first, so that the refused one has something to clear. If the
    // old focus stayed, the agent would not be near.
    crowd_->SetFocus(glm::vec3(100, 0, 100), 5);
    crowd_->SetFocus(glm::vec3(NAN, 0, 0), 5);  // refused: no focus, all in full
    crowd_->Update(kDt);
    EXPECT_TRUE(crowd_->IsNear(far));
    crowd_->SetFocus(glm::vec3(100, 0, 100), 5);
    const glm::vec3 goal(0, 0, 9);
    ASSERT_TRUE(crowd_->SetDestination(far, goal));
    ASSERT_TRUE(Run(60 * 30, [&] { return crowd_->Arrived(far); }));
    EXPECT_FALSE(crowd_->IsNear(far));
    EXPECT_LT(Horizontal(crowd_->Position(far), goal), 0.6f);
}

}  // namespace
}  // namespace ih

namespace ih {
namespace {

// Out of the focus an agent moves once every kFarEvery updates, by the time it waited: it
// keeps the pace of one in the focus, which moves at every update.
TEST_F(NavCrowdTest, FarAgentsMoveInTurnsAtTheirFullPace) {
    NavAgentParams params;
    params.speed = 2.0f;
    const NavAgentId far = crowd_->Add({-9, 0, -9}, params);
    const NavAgentId near = crowd_->Add({9, 0, -9}, params);
    ASSERT_TRUE(far && near);
    // Centred on the start of the near agent, which walks about 2 m in the first second and so is
    // still inside the 5 m.
    crowd_->SetFocus(glm::vec3(9, 0, -9), 5);
    ASSERT_TRUE(crowd_->SetDestination(far, {-9, 0, 9}));
    ASSERT_TRUE(crowd_->SetDestination(near, {9, 0, 9}));
    Run(60, [] { return false; });  // up to speed, and in step with its turn
    ASSERT_FALSE(crowd_->IsNear(far));
    ASSERT_TRUE(crowd_->IsNear(near));

    const glm::vec3 farFrom = crowd_->Position(far), nearFrom = crowd_->Position(near);
    int farMoves = 0, nearMoves = 0;
    glm::vec3 farPos = farFrom, nearPos = nearFrom;
    // A whole number of turns: wherever in its cycle the far agent is when counting starts, a
    // stretch of this length holds exactly six of its moves.
    const int updates = 6 * NavCrowd::kFarEvery;
    Run(updates, [&] {
        farMoves += crowd_->Position(far) != farPos;
        nearMoves += crowd_->Position(near) != nearPos;
        farPos = crowd_->Position(far);
        nearPos = crowd_->Position(near);
        return false;
    });
    EXPECT_EQ(nearMoves, updates);
    EXPECT_EQ(farMoves, updates / NavCrowd::kFarEvery);
    const float farWalked = Horizontal(farPos, farFrom), nearWalked = Horizontal(nearPos, nearFrom);
    // Six moves must cover the ground of all the updates. Were kFarEvery 4, that would be 24
    // updates and 2 / 60 × 24 = 0.8 m, the same as the near agent's 24 small steps.
    EXPECT_NEAR(farWalked, params.speed * kDt * float(updates), 0.05f);
    EXPECT_NEAR(farWalked, nearWalked, 0.05f);
    EXPECT_GT(glm::length(crowd_->Velocity(far)), 1.5f) << "standing between turns keeps its velocity";
    EXPECT_LE(glm::length(crowd_->Velocity(far)), params.speed + 1e-3f)
        << "its longer step leaves its own velocity, not the scaled one";

    // Its longer steps brake from farther out: it stands a little short of a near one.
    ASSERT_TRUE(Run(60 * 30, [&] { return crowd_->Arrived(far); }));
    EXPECT_LT(Horizontal(crowd_->Position(far), {-9, 0, 9}), 0.7f);
}

}  // namespace
}  // namespace ih
