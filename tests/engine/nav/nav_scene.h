#pragma once
// Scenes for the agent tests: a walkable ground, obstacle boxes, a roof and agents, as content
// text loaded into a world with physics and navigation installed.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>

#include "engine/core/content.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_settings.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/nav_types_register.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_test_util.h"
#include "engine/physics/physics_types_register.h"

namespace ih::navtest {

// A 60 m ground (top at 0), a 6 m block at the origin, a wall, a ball and a post (sphere and
// capsule obstacles) and a walkable roof; `extra` is appended to the entity list.
inline std::string CityScene(const std::string& settings, const std::string& extra) {
    return R"({"entities": [
        {"name": "Settings", "components": [{"type": "NavMeshSettings")" +
           settings + R"(}]},
        {"name": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [60, 1, 60], "walkable": true}]},
        {"name": "Block", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [6, 4, 6]}]},
        {"name": "Wall", "position": [-12, 1.5, 8], "rotation": [0, 20, 0], "components": [
            {"type": "BoxCollider", "size": [12, 3, 2]}]},
        {"name": "Ball", "position": [12, 1, 12], "components": [{"type": "SphereCollider", "radius": 2}]},
        {"name": "Post", "position": [12, 2, -12], "components": [
            {"type": "CapsuleCollider", "radius": 1, "height": 4}]},
        {"name": "Roof", "position": [-14, 2.5, -14], "components": [
            {"type": "BoxCollider", "size": [6, 5, 6], "walkable": true}]},
        {"name": "Sensor", "position": [20, 1, 0], "components": [
            {"type": "BoxCollider", "size": [4, 2, 4], "isTrigger": true}]})" +
           extra + "]}";
}

inline constexpr const char* kAgent = R"(,
        {"name": "Walker", "position": [0, 0, -9], "components": [
            {"type": "NavMeshAgent", "speed": 4, "acceleration": 10, "stoppingDistance": 1}]})";

inline float Horizontal(const Vec3& a, const Vec3& b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

class NavScene : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterNavTypes();
        InstallPhysics(world);
        nav = InstallNav(world, content);
    }

    void Load(World& w, const std::string& text) {
        std::vector<std::string> errors;
        ASSERT_TRUE(InstantiateScene(w, lib, json::parse(text), "scenes/city.json", errors))
            << errors[0];
    }
    void Load(const std::string& text) { Load(world, text); }

    // Frames of 1/60 s until done() or the limit; true when done() held.
    template <class F>
    bool RunUntil(float seconds, F done) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            world.RunFrame(1 / 60.f);
            if (done()) return true;
        }
        return false;
    }
    void Run(float seconds) {
        RunUntil(seconds, [] { return false; });
    }

    std::filesystem::path content;  // set before SetUp by tests that read files
    ContentLibrary lib;
    World world;
    NavSystem* nav = nullptr;
};

}  // namespace ih::navtest
