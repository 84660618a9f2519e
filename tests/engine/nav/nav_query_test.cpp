/*
 * Asks the baked city mesh for nearest points, distances to its edge, paths and random points, and
 * compares the answers with the boxes the city is built from. The queries share one mesh and carry
 * no state from test to test, so order does not matter. Tolerances allow for the mesh being made
 * of cells and for its edge standing back from obstacles by the agent radius. Points that are not
 * finite, negative radii and places out of reach must give no result.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "nav_test_city.h"

namespace ih {
namespace {

using navtest::Box;
using navtest::City;

const Box& Named(const char* name) {
    for (const Box& b : navtest::Boxes())
        if (std::string(b.name) == name) return b;
    // A misspelt name throws, which gtest reports as a failure of the calling test.
    throw std::runtime_error(name);
}

float Horizontal(const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

TEST(NavQuery, PointInsideABoxSnapsToTheNearestPointOutside) {
    for (const char* name : {"block", "tower", "wall"}) {
        SCOPED_TRACE(name);
        const Box& b = Named(name);
        const auto hit = City().SamplePosition(b.centre, 10.0f);
        ASSERT_TRUE(hit);
        EXPECT_FALSE(navtest::InFootprint(b, *hit, 0.3f));
        EXPECT_NEAR(hit->y, 0.0f, 0.25f);
        // Out through the nearest side: about half the thin side plus the agent radius.
        EXPECT_LT(Horizontal(*hit, b.centre), std::min(b.half.x, b.half.z) + 1.2f);
    }
}

TEST(NavQuery, SamplePositionHonoursTheTrueDistance) {
    NavMesh& mesh = City();
    EXPECT_FALSE(mesh.SamplePosition({0, 50, 20}, 2.0f));
    // Same point as above with a larger reach: the ground is 50 m down, beyond 2 but within 60.
    const auto below = mesh.SamplePosition({0, 50, 20}, 60.0f);
    ASSERT_TRUE(below);
    EXPECT_NEAR(below->y, 0.0f, 0.25f);

    // Off the ground's corner along the diagonal: inside the search box, out of reach.
    const auto corner = mesh.SamplePosition({30, 0, 30}, 3.0f);
    ASSERT_TRUE(corner);
    // Each axis is off by only 1.2, so a box search of 1.5 finds the corner, while the true
    // distance is sqrt(1.2² + 1.2²) = 1.70. It must therefore fail at 1.5 and succeed at 2.
    const glm::vec3 p = *corner + glm::vec3(1.2f, 0, 1.2f);  // 1.70 m away
    EXPECT_FALSE(mesh.SamplePosition(p, 1.5f));
    const auto near = mesh.SamplePosition(p, 2.0f);
    ASSERT_TRUE(near);
    EXPECT_LT(glm::distance(*near, *corner), 0.3f);

    EXPECT_FALSE(mesh.SamplePosition({0, NAN, 0}, 5.0f));
    EXPECT_FALSE(mesh.SamplePosition({20, 0, 20}, -1.0f));
}

// The way to the mesh's edge: the ground's rim, a block's side, capped at the radius asked.
TEST(NavQuery, DistanceToWallMeasuresToTheNearestEdgeOfTheMesh) {
    NavMesh& mesh = City();
    // The mesh's edge stands back from rims and walls by this much, so a point 5 m from the rim is
    // only 5 - r from the edge.
    const float r = NavBuildSettings{}.agentRadius;
    struct Case {
        const char* what;
        glm::vec3 point;
        float maxRadius, expected;
    } cases[] = {
        {"the rim, 5 m off", {0, 0, -25}, 20, 5 - r},
        {"a block's side, 2 m off", {0, 0, -5}, 20, 2 - r},
        {"capped", {0, 0, -25}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = mesh.DistanceToWall(c.point, c.maxRadius);
        ASSERT_TRUE(d);
        // When nothing is closer than the radius, the radius itself comes back: the last case has
        // its edge over 2 m away and expects 2.
        EXPECT_NEAR(*d, c.expected, 0.45f);  // the mesh's cells
    }
    EXPECT_FALSE(mesh.DistanceToWall({0, 0, 90}, 5)) << "off the mesh";
    EXPECT_FALSE(mesh.DistanceToWall({0, NAN, 0}, 5));
    EXPECT_FALSE(mesh.DistanceToWall({0, 0, -25}, -1));
}

TEST(NavQuery, PathGoesAroundTheBlock) {
    NavMesh& mesh = City();
    const Box& block = Named("block");
    const glm::vec3 from(0, 0, -9), to(0, 0, 9);
    std::vector<glm::vec3> path;
    // Starts out as the opposite of the expected answer, so the check fails if FindPath leaves it
    // unwritten.
    bool partial = true;
    ASSERT_TRUE(mesh.FindPath(from, to, path, &partial));
    EXPECT_FALSE(partial);
    // A straight path has just two points, so a third means that it turns somewhere.
    ASSERT_GE(path.size(), 3u);
    EXPECT_LT(glm::distance(path.front(), from), 0.3f);
    EXPECT_LT(glm::distance(path.back(), to), 0.3f);
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        length += glm::distance(path[i - 1], path[i]);
        // Testing the corners alone would miss a leg that cuts across the block. Steps of 0.02 put
        // the samples 0.2 m apart on a leg of 10 m.
        for (float t = 0; t <= 1.0f; t += 0.02f)
            EXPECT_FALSE(navtest::InFootprint(block, glm::mix(path[i - 1], path[i], t), 0.3f));
    }
    // The straight line is 18 m, so the path must be at least half a metre longer.
    EXPECT_GT(length, 18.5f);
    const auto measured = mesh.PathLength(from, to);
    ASSERT_TRUE(measured);
    EXPECT_FLOAT_EQ(*measured, length);
}

TEST(NavQuery, UnreachableGoalGivesAPartialPath) {
    NavMesh& mesh = City();
    std::vector<glm::vec3> path;
    bool partial = false;
    ASSERT_TRUE(mesh.FindPath({0, 0, -9}, navtest::kPlatform, path, &partial));
    EXPECT_TRUE(partial);
    ASSERT_FALSE(path.empty());
    EXPECT_LT(path.back().x, navtest::kGroundHalf);  // stops on the ground's edge
    EXPECT_GT(path.back().x, navtest::kGroundHalf - 2);
    // A partial path still counts as found by FindPath, but its length would mislead, so
    // PathLength gives nothing.
    EXPECT_FALSE(mesh.PathLength({0, 0, -9}, navtest::kPlatform));

    EXPECT_FALSE(mesh.FindPath({0, 50, 0}, {0, 0, 9}, path));  // start off the mesh
    // The vector still held the partial path from before, so this shows that a failed search
    // clears it.
    EXPECT_TRUE(path.empty());
}

TEST(NavQuery, RandomPointsAreOnTheMeshWithinTheRadiusAndRepeatable) {
    NavMesh& mesh = City();
    auto lcg = [](uint32_t seed) {
        return [state = seed]() mutable {
            state = state * 1664525u + 1013904223u;
            // Dropping 8 bits leaves 24, which a float holds exactly. The largest result is (2^24
            // - 1) / 2^24, so 1 is never returned.
            return float(state >> 8) / float(1 << 24);
        };
    };
    const glm::vec3 centre(0, 0, -12);
    const float radius = 10;
    std::vector<glm::vec3> first;
    NavRandomFn random = lcg(7);
    for (int i = 0; i < 200; ++i) {
        const auto p = mesh.RandomPointInRadius(centre, radius, random);
        ASSERT_TRUE(p);
        // No tolerance here: the radius is a hard limit on the point returned, not just on where
        // the search looks.
        EXPECT_LE(Horizontal(*p, centre), radius);
        EXPECT_TRUE(mesh.SamplePosition(*p, 0.2f));
        for (const Box& b : navtest::Boxes()) EXPECT_FALSE(navtest::InFootprint(b, *p)) << b.name;
        first.push_back(*p);
    }
    // Starting again from the same seed must give the same 200 points exactly, so the function
    // passed in has to be the only source of chance.
    random = lcg(7);
    for (const glm::vec3& expected : first)
        EXPECT_EQ(mesh.RandomPointInRadius(centre, radius, random), expected);

    // Misbehaving random functions are clamped, not trusted.
    for (float bad : {1.0f, -3.0f, NAN}) {
        // The values lie outside the range from 0 up to but not including 1 that lcg keeps to. The
        // result is not checked; the calls only have to return.
        NavRandomFn constant = [bad] { return bad; };
        mesh.RandomPointInRadius(centre, radius, constant);
    }
    EXPECT_FALSE(mesh.RandomPointInRadius({0, 50, 0}, 1.0f, random));
}

}  // namespace
}  // namespace ih
