// Agents on entities in a scene baked on load, stepped through the world's frame.
#include <gtest/gtest.h>

#include <cmath>

#include "nav_scene.h"

namespace ih {
namespace {

using navtest::Horizontal;
using navtest::NavScene;

// The straight line from (0, 0, -9) to this point runs through the block, so a path between them
// has to bend around it.
constexpr Vec3 kBehindBlock{0, 0, 9};

// Both pointers refer to objects in the world's scene and stay null until LoadCity has run. Tests
// that call Load with their own scene must look up their agents themselves.
class NavAgents : public NavScene {
protected:
    // Loading alone makes no mesh: that waits for the first frame or the first query, so a test
    // has to run a frame before it gives the agent a destination.
    void LoadCity(const std::string& settings = "") {
        Load(navtest::CityScene(settings, navtest::kAgent));
        walker = world.Find("Walker");
        agent = walker->GetComponent<NavMeshAgent>();
    }
    // Standing still is not enough, since an agent that waits for its path or has been stopped has
    // zero velocity too. The pending check and the remaining distance rule those out.
    bool Arrived() const {
        return !agent->pathPending() && agent->velocity() == Vec3(0.0f) &&
               agent->remainingDistance() <= agent->stoppingDistance;
    }
    Entity* walker = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(NavAgents, TheSceneBakesOnLoadAndAnAgentWalksBehindTheBlockAndStops) {
    LoadCity();
    EXPECT_FALSE(agent->isOnNavMesh()) << "no mesh before the first frame";
    world.RunFrame(1 / 60.f);
    ASSERT_NE(nav->mesh(), nullptr);
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(walker->position().y, 0.2f, 1e-3f) << "on the mesh, one cell above the ground";

    ASSERT_TRUE(agent->SetDestination(kBehindBlock));
    // Either state is accepted, because no frame has run since the request and the path may still
    // be waiting to be computed.
    EXPECT_TRUE(agent->pathPending() || agent->hasPath());
    float maxStep = 0, maxY = -1, worstHeading = 0;
    Vec3 last = walker->position();
    // The checks sit inside the predicate so that they see positions along the way and not just
    // the last one. `last` is updated after the measurements, so maxStep compares one call with
    // the next.
    const bool arrived = RunUntil(30, [&] {
        const Vec3 p = walker->position();
        maxStep = std::max(maxStep, Horizontal(p, last));
        maxY = std::max(maxY, p.y);
        EXPECT_FALSE(std::abs(p.x) < 3 && std::abs(p.z) < 3)
            << "inside the block at " << p.x << "," << p.z;
        // Facing its motion once it has turned (120°/s from facing +Z).
        const Vec3 v = agent->velocity();
        // A half turn at 120°/s takes 1.5 s, so two seconds leave time for the first turn. The
        // speed limit leaves out slow motion, whose direction means little.
        if (world.time().time > 2 && glm::length(glm::vec2(v.x, v.z)) > 1) {
            const Vec3 f = walker->forward();
            // atan2(x, z) gives 0° along +Z and 90° along +X. The difference has to wrap: headings
            // of 179° and -179° are 2° apart, not 358°.
            worstHeading =
                std::max(worstHeading, std::abs(DeltaAngle(glm::degrees(std::atan2(f.x, f.z)),
                                                           glm::degrees(std::atan2(v.x, v.z)))));
        }
        last = p;
        return Arrived() && world.time().time > 1;
    });
    ASSERT_TRUE(arrived) << "at " << walker->position().x << "," << walker->position().z;
    EXPECT_LE(Horizontal(walker->position(), kBehindBlock), agent->stoppingDistance + 0.05f);
    EXPECT_LE(maxStep, agent->speed / 60 + 1e-3f);
    EXPECT_NEAR(maxY, 0.2f, 0.05f);
    EXPECT_LT(worstHeading, 20.0f);
    // Compared exactly: the entity is placed at the crowd's position plus baseOffset, with no
    // smoothing between the two.
    EXPECT_EQ(walker->position() - Vec3(0, agent->baseOffset, 0),
              nav->crowd()->Position(agent->id()));
}

TEST_F(NavAgents, AStoppedAgentStandsKeepsItsDestinationAndResumes) {
    LoadCity();
    world.RunFrame(1 / 60.f);
    ASSERT_TRUE(agent->SetDestination(kBehindBlock));
    Run(1.0f);
    agent->SetStopped(true);
    // Taken right after the stop with no frame between, so even one more step of coasting would
    // fail the exact comparison below.
    const Vec3 at = walker->position();
    Run(1.0f);
    EXPECT_EQ(walker->position(), at);
    EXPECT_EQ(agent->velocity(), Vec3(0.0f));
    ASSERT_TRUE(agent->destination());
    // The agent keeps the point found on the mesh, not the one asked for, hence a tolerance and a
    // distance that ignores height.
    EXPECT_LT(Horizontal(*agent->destination(), kBehindBlock), 0.3f);
    // Also keeps the wait below honest: with this much path left, Arrived() cannot be true before
    // the agent has walked on.
    EXPECT_GT(agent->remainingDistance(), 5.0f);
    agent->SetStopped(false);
    EXPECT_TRUE(RunUntil(30, [&] { return Arrived(); }));
    EXPECT_LE(Horizontal(walker->position(), kBehindBlock), agent->stoppingDistance + 0.05f);
}

TEST_F(NavAgents, ADeactivatedAgentLeavesTheCrowdAndRejoinsWhereItsEntityIs) {
    LoadCity();
    world.RunFrame(1 / 60.f);
    ASSERT_TRUE(agent->SetDestination(kBehindBlock));
    Run(1.0f);
    walker->SetActive(false);
    // No frame runs after SetActive, so leaving the crowd has to happen within that call. The same
    // holds for rejoining below.
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(nav->crowd()->agentCount(), 0);
    walker->SetPosition({10, 0, -10});  // moved while away
    Run(0.5f);
    // The height counts here as well: y stays 0, where an agent still in the crowd would have
    // lifted the entity to the mesh at about 0.2.
    EXPECT_EQ(walker->position(), Vec3(10, 0, -10));
    walker->SetActive(true);
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(Horizontal(nav->crowd()->Position(agent->id()), {10, 0, -10}), 0.01f);
    EXPECT_FALSE(agent->destination()) << "a rejoining agent has no destination";
    Run(0.5f);
    EXPECT_LT(Horizontal(walker->position(), {10, 0, -10}), 0.01f) << "it stands where it rejoined";
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    EXPECT_TRUE(RunUntil(30, [&] { return Arrived(); }));
    EXPECT_LE(Horizontal(walker->position(), {8, 0, 0}), agent->stoppingDistance + 0.05f);
}

TEST_F(NavAgents, MovingTheEntityWarpsTheAgentAndOffMeshDestinationsGoToTheNearestPoint) {
    LoadCity();
    world.RunFrame(1 / 60.f);
    walker->SetPosition({-20, 0, 20});
    // The crowd is read only after this frame, which is where the agent takes over the position
    // written to its entity.
    world.RunFrame(1 / 60.f);
    EXPECT_LT(Horizontal(nav->crowd()->Position(agent->id()), {-20, 0, 20}), 0.01f);
    // Inside the block: the nearest point outside it.
    ASSERT_TRUE(agent->SetDestination({0, 0, 1}));
    ASSERT_TRUE(agent->destination());
    const Vec3 d = *agent->destination();
    EXPECT_FALSE(std::abs(d.x) < 3 && std::abs(d.z) < 3);
    // On the roof, which no path reaches: the ground beside it.
    ASSERT_TRUE(agent->SetDestination({-14, 5, -14}));
    // The roof is on the mesh at a height of about 5 and is closer to the request, so a height
    // near 0.2 shows that reachability decides before distance.
    EXPECT_NEAR(agent->destination()->y, 0.2f, 0.05f);
    EXPECT_LT(Horizontal(*agent->destination(), {-14, 0, -14}), 5.0f);
    // Opened after the accepted requests, so the count covers just the two refused ones.
    fixtures::LogCapture log;
    log.ExpectErrors();
    EXPECT_FALSE(agent->SetDestination({200, 0, 200})) << "nothing reachable near it";
    EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
    EXPECT_EQ(log.Problems(), 2);
    // A refused request also drops the destination accepted before it; otherwise the agent would
    // set off for the ground beside the roof.
    EXPECT_FALSE(agent->destination());
    Run(0.5f);
    EXPECT_LT(Horizontal(walker->position(), {-20, 0, 20}), 0.01f)
        << "refused requests leave it standing";
}

TEST_F(NavAgents, WithoutWalkableGeometryAgentsStandAfterOneWarning) {
    fixtures::LogCapture log;
    log.ExpectErrors();
    // The block is not marked walkable, so this scene has nothing to stand on. The capture is
    // opened before the load so that no message is missed.
    Load(R"({"entities": [
        {"name": "Block", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [6, 4, 6]}]},
        {"name": "A", "position": [10, 0, 0], "components": [{"type": "NavMeshAgent"}]},
        {"name": "B", "position": [-10, 0, 0], "components": [{"type": "NavMeshAgent"}]}]})");
    Run(0.5f);
    auto* a = world.Find("A")->GetComponent<NavMeshAgent>();
    EXPECT_FALSE(a->SetDestination({0, 0, 10}));
    EXPECT_FALSE(a->Warp({0, 0, 10}));
    EXPECT_FALSE(NavMesh::SamplePosition(world, {10, 0, 0}, 5));
    Run(0.5f);
    EXPECT_EQ(world.Find("A")->position(), Vec3(10, 0, 0));
    EXPECT_EQ(world.Find("B")->position(), Vec3(-10, 0, 0));
    EXPECT_EQ(nav->mesh(), nullptr);
    // Two agents, two refused calls, a failed query and a second of frames add up to one message,
    // not one for each agent or attempt.
    EXPECT_EQ(log.Problems(), 1);
}

TEST_F(NavAgents, QueriesOnTheWorldsMesh) {
    LoadCity();
    // Asked before the first frame: the mesh is made for it.
    auto inside = NavMesh::SamplePosition(world, {1, 0, 0.5f}, 5);
    ASSERT_TRUE(inside);
    EXPECT_FALSE(std::abs(inside->x) < 3 && std::abs(inside->z) < 3);
    EXPECT_LT(glm::distance(*inside, Vec3(1, 0, 0.5f)), 5.0f);
    EXPECT_FALSE(NavMesh::SamplePosition(world, {0, 50, 0}, 5));
    auto roof = NavMesh::SamplePosition(world, {-14, 6, -14}, 2);
    ASSERT_TRUE(roof) << "roofs marked walkable are on the mesh";
    EXPECT_NEAR(roof->y, 5, 0.25f);
    // The ground's mesh lies at about 0.2 and the search reaches down only to 0.5, so a hit would
    // mean that something had put a surface at this height.
    EXPECT_FALSE(NavMesh::SamplePosition(world, {20, 1, 0}, 0.5f)) << "a trigger is no obstacle";

    auto around = NavMesh::PathLength(world, {0, 0, -9}, kBehindBlock);
    ASSERT_TRUE(around);
    // Straight through would be 18. Around the corners at (3, -3) and (3, 3) it is 6.7 + 6 + 6.7 =
    // 19.4, plus a little for the clearance agents keep.
    EXPECT_GT(*around, 18.5f);
    EXPECT_LT(*around, 22.0f);

    World again;
    InstallPhysics(again);
    InstallNav(again);
    Load(again, navtest::CityScene("", navtest::kAgent));
    for (int i = 0; i < 5; ++i) {
        // Both worlds must draw in the same order with the same arguments. The first has already
        // answered other queries, and any random number used there would shift its sequence.
        auto p = NavMesh::RandomPointInRadius(world, {10, 0, 0}, 6);
        auto q = NavMesh::RandomPointInRadius(again, {10, 0, 0}, 6);
        ASSERT_TRUE(p && q);
        EXPECT_EQ(*p, *q) << "drawn from each world's own seeded generator";
        EXPECT_LE(Horizontal(*p, {10, 0, 0}), 6.0f);
    }
}

TEST_F(NavAgents, RebakeTakesInNewObstaclesAndAgentsKeepTheirDestinations) {
    LoadCity();
    world.RunFrame(1 / 60.f);
    const auto before = NavMesh::PathLength(world, {0, 0, -9}, kBehindBlock);
    ASSERT_TRUE(agent->SetDestination(kBehindBlock));
    Run(0.5f);
    // A barrier across the far side of the block.
    Entity* barrier = world.CreateEntity("Barrier");
    barrier->SetPosition({0, 1, 5});
    // It spans x from -15 to 15 and z from 4.5 to 5.5. Rounding an end takes about 20.2 + 1 + 15.4
    // = 36.6 against 19.4 before, well over the 10 asked for below.
    barrier->AddComponent<BoxCollider>()->size = {30, 2, 1};
    ASSERT_TRUE(nav->Rebake());
    // No frame runs after Rebake, so queries have to see the new mesh as soon as it returns.
    const auto after = NavMesh::PathLength(world, {0, 0, -9}, kBehindBlock);
    ASSERT_TRUE(before && after);
    EXPECT_GT(*after, *before + 10);
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->destination());
    // The limit is longer than in the other tests because the route now leads around the barrier.
    EXPECT_TRUE(RunUntil(40, [&] { return Arrived(); }));
    EXPECT_LE(Horizontal(walker->position(), kBehindBlock), agent->stoppingDistance + 0.05f);
}

TEST_F(NavAgents, ASceneSwitchMakesTheNewScenesMesh) {
    LoadCity();
    world.RunFrame(1 / 60.f);
    ASSERT_TRUE(NavMesh::SamplePosition(world, {0, 0, -9}, 1));
    // What the scene manager does at the end of a frame.
    world.ClearScene();
    world.activeSceneName = "Yard";
    world.activeSceneIndex = 3;
    // The yard's top is at y = 0 and it covers x from 90 to 110, so no point of it is near the
    // city position queried below. `walker` and `agent` belong to the cleared scene and must not
    // be used from here on.
    Load(R"({"entities": [
        {"name": "Yard", "position": [100, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [20, 1, 20], "walkable": true}]},
        {"name": "Dog", "position": [100, 0, 0], "components": [{"type": "NavMeshAgent"}]}]})");
    world.RunFrame(1 / 60.f);
    EXPECT_FALSE(NavMesh::SamplePosition(world, {0, 0, -9}, 1)) << "the city is gone";
    ASSERT_TRUE(NavMesh::SamplePosition(world, {100, 0, 5}, 1));
    auto* dog = world.Find("Dog")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(dog->isOnNavMesh());
    // Dog alone is counted, so the city's walker has left the crowd with its scene.
    EXPECT_EQ(nav->agentCount(), 1);
}

}  // namespace
}  // namespace ih
