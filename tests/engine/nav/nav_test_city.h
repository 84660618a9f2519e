#pragma once
// A small city built in code: a 60 x 60 m ground, obstacle boxes, a walkable roof and a
// walkable platform that no path reaches.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/nav/nav_bake.h"

namespace ih::navtest {

struct Box {
    const char* name;
    glm::vec3 centre, half;
    float yawDegrees;
    bool walkable;
};

inline constexpr float kGroundHalf = 30.0f;

inline const std::vector<Box>& Boxes() {
    static const std::vector<Box> boxes = {
        {"block", {0, 2, 0}, {3, 2, 3}, 0, false},
        {"tower", {14, 4, -10}, {2, 4, 5}, 30, false},
        {"wall", {-12, 1.5f, 8}, {6, 1.5f, 1}, 0, false},
        {"kerb", {12, 0.15f, 12}, {2, 0.15f, 2}, 0, false},  // lower than the climb height
        {"roof", {-14, 2.5f, -14}, {3, 2.5f, 3}, 0, true},
    };
    return boxes;
}

inline glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

inline void AddGround(NavGeometry& g, float half, float y = 0.0f) {
    const glm::vec3 v[] = {{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}};
    const uint32_t i[] = {0, 1, 2, 0, 2, 3};
    g.AddTriangles(v, i, true);
}

inline NavGeometry CityGeometry() {
    NavGeometry g;
    AddGround(g, kGroundHalf);
    for (const Box& b : Boxes()) g.AddBox(b.centre, b.half, Yaw(b.yawDegrees), b.walkable);
    g.AddBox({40, 0.1f, 0}, {4, 0.1f, 4}, Yaw(0), true);  // the platform
    return g;
}

inline const glm::vec3 kPlatform{40, 0.2f, 0};

// Inside the box's footprint (grown by margin), in the box's own frame.
inline bool InFootprint(const Box& b, const glm::vec3& p, float margin = 0.0f) {
    const glm::vec3 local = glm::inverse(Yaw(b.yawDegrees)) * (p - b.centre);
    return std::abs(local.x) <= b.half.x + margin && std::abs(local.z) <= b.half.z + margin;
}

inline NavMesh& City() {
    static std::unique_ptr<NavMesh> mesh = [] {
        std::string error;
        auto m = BakeNavMesh(CityGeometry(), NavBuildSettings{}, &error);
        EXPECT_TRUE(m) << error;
        return m;
    }();
    return *mesh;
}

}  // namespace ih::navtest
