/*
 * Gives a test a World with physics installed, helpers that fill it with entities, and a component
 * that logs the callbacks it receives. gtest calls SetUp before the test body, which then builds a
 * scene through the helpers or from JSON. Run advances that scene in frames of 1/60 s, and the
 * physics steps happen inside those frames. Contacts and triggers raised there reach EventLog,
 * which stores them as plain strings for the test to compare.
 */
#pragma once
// Scenes of entities with bodies and colliders, stepped through the world's frame, and a
// behaviour that records the physics events it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/physics/colliders.h"
#include "engine/physics/contact_info.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_types_register.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/scene_queries.h"
#include "physics_test_util.h"

namespace ih::test {

// Holds a copy of the name, not a pointer, so an entry stays readable after the other entity is
// destroyed.
struct Received {
    std::string what;   // "start", "end", "enter", "exit"
    std::string other;  // the other entity's name
};

class EventLog : public Component {
    IH_OBJECT(EventLog, Component)
public:
    static void Describe(TypeBuilder<EventLog>&) {}
    std::vector<Received> got;
    // Not owned, and null means no mirroring. The vector must live at least as long as this
    // component.
    std::vector<Received>* mirror = nullptr;  // a copy that outlives the component
    // Overwritten by each start, so it holds the latest one.
    ContactInfo lastStart;
    std::function<void(Entity& other)> onStart;  // runs after recording

    void Record(const char* what, const Entity& other) {
        got.push_back({what, other.name()});
        if (mirror) mirror->push_back(got.back());
    }
    void OnContactStart(const ContactInfo& c) override {
        Record("start", *c.entity);
        lastStart = c;
        // Called last, so the handler already finds this event in `got` and `lastStart`.
        if (onStart) onStart(*c.entity);
    }
    void OnContactEnd(const ContactInfo& c) override { Record("end", *c.entity); }
    void OnTriggerEntry(Component& other) override { Record("enter", *other.entity()); }
    void OnTriggerExit(Component& other) override { Record("exit", *other.entity()); }
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& r : got) n += r.what == what;
        return n;
    }
};

class PhysicsScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Scene JSON names components by type, so the types are registered before a test can call
        // Load.
        RegisterPhysicsTypes();
        Types().Add<EventLog>();
        system = InstallPhysics(world);
    }

    void Run(float seconds) {
        // Run(1) gives 60 frames and Run(0.05f) gives 3; rounding absorbs float error in the
        // product.
        const int frames = int(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) world.RunFrame(1 / 60.f);
    }

    void Load(const char* text) {
        std::vector<std::string> errors;
        // A failed assertion returns from Load alone; the calling test carries on.
        ASSERT_TRUE(InstantiateScene(world, lib, json::parse(text), "scenes/test.json", errors))
            << errors[0];
    }

    // A static box whose top face is at y = top.
    Entity* Ground(float top = 0, float half = 50) {
        Entity* e = world.CreateEntity("Ground");
        // The box is 1 high, so its centre lies half a unit below the wanted top.
        e->SetPosition({0, top - 0.5f, 0});
        // `size` is the full edge length, so half = 50 gives a ground 100 wide.
        e->AddComponent<BoxCollider>()->size = Vec3(2 * half, 1, 2 * half);
        return e;
    }

    // Has no Rigidbody, so the collider is static unless a parent carries a body.
    Entity* Box(const std::string& name, Vec3 at, Vec3 size = Vec3(1)) {
        Entity* e = world.CreateEntity(name);
        e->SetPosition(at);
        e->AddComponent<BoxCollider>()->size = size;
        return e;
    }

    Entity* Body(const std::string& name, Vec3 at, bool kinematic = false) {
        Entity* e = world.CreateEntity(name);
        e->SetPosition(at);
        e->AddComponent<Rigidbody>()->isKinematic = kinematic;
        e->AddComponent<BoxCollider>();
        return e;
    }

    // Declared before the world, so it is destroyed after it.
    ContentLibrary lib;
    World world;
    PhysicsSystem* system = nullptr;
};

}  // namespace ih::test
