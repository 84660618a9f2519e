#pragma once
// Small scenes for the kit tests: a world with a trace, input, physics (and navigation when
// asked), scenes from content text, and a component that records the named damage it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/input/input.h"
#include "engine/kits/kit_types.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/nav_types_register.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_types_register.h"
#include "engine/runtime/trace.h"
#include "engine/ui/ui_types.h"

namespace kittest {

using namespace ih;

// Records "TakeDamage" messages, int and float apart.
class DamageTaker : public Component {
    IH_OBJECT(DamageTaker, Component)
public:
    static void Describe(TypeBuilder<DamageTaker>& t) {
        t.Op("TakeDamage", &DamageTaker::TakeInt).Op("TakeDamage", &DamageTaker::TakeFloat);
    }
    std::vector<int32_t> ints;
    std::vector<float> floats;
    void TakeInt(int32_t d) { ints.push_back(d); }
    void TakeFloat(float d) { floats.push_back(d); }
};

inline constexpr float kFrame = 1 / 60.f;

class KitWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTypes();
        RegisterNavTypes();
        RegisterUiTypes();
        RegisterKitTypes();
        Types().Add<DamageTaker>();
        trace = world.AddSystem<Trace>(nullptr, true);
        input = world.AddSystem<Input>();
        input->SetScreenSize({800, 600});
        InstallPhysics(world);
    }
    void WithNav() { nav = InstallNav(world); }

    void Load(const std::string& text) {
        std::vector<std::string> errors;
        ASSERT_TRUE(InstantiateScene(world, lib, json::parse(text), "scene.json", errors))
            << errors[0];
    }
    Entity* Find(const char* path) {
        Entity* e = world.Find(path);
        EXPECT_TRUE(e) << path;
        return e;
    }
    template <class T>
    T* Get(const char* path) {
        Entity* e = Find(path);
        T* c = e ? e->GetComponent<T>() : nullptr;
        EXPECT_TRUE(c) << path;
        return c;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
    }
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
    template <class F>
    bool RunUntil(float seconds, F done) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            world.RunFrame(kFrame);
            if (done()) return true;
        }
        return false;
    }
    // Trace lines of one kind, without the frame and time keys.
    std::vector<ojson> Events(const char* kind) const {
        std::vector<ojson> out;
        for (const ojson& l : trace->lines())
            if (l["ev"] == kind) {
                ojson c = l;
                for (const char* k : {"f", "t", "rt", "ev"}) c.erase(k);
                out.push_back(c);
            }
        return out;
    }

    ContentLibrary lib;
    World world;
    Trace* trace = nullptr;
    Input* input = nullptr;
    NavSystem* nav = nullptr;
};

// A 200 m floor with its top at y = 0, walkable for navigation.
inline constexpr const char* kFloor = R"(
    {"name": "Floor", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [200, 1, 200], "walkable": true}]})";

}  // namespace kittest
