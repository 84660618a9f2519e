#pragma once
// The physics of one world: owns the PhysicsWorld and keeps it in step with the entities'
// bodies and colliders. Each fixed step, after the behaviours' physics-step hooks:
//   1. bodies and colliders enabled since the last step enter the world; entities moved since
//      the last step (the world's changed list, for colliders) push their transforms (static colliders are set there, kinematic bodies
//      move there over the step, dynamic bodies are teleported); body field changes apply;
//   2. the world steps;
//   3. dynamic bodies move their entities (world position and rotation);
//   4. contact and trigger events go to every component of both entities, and of each side's
//      body entity when the collider sits on a child, in the world's order (kind, colliders).
// An event is not delivered to an inactive entity, nor once either collider is destroyed; a
// hook may destroy or deactivate anything. A collider taken out and put back within one step
// (re-created, toggled) makes no end/start pair.
#include <memory>
#include <vector>

#include "engine/core/dense_list.h"
#include "engine/core/system.h"
#include "engine/core/world.h"
#include "engine/physics/cast_log.h"
#include "engine/physics/physics_world.h"

namespace ih {

class Collider;
class Rigidbody;

class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(const Vec3& gravity = Vec3(0.0f, -9.81f, 0.0f));
    ~PhysicsSystem() override;
    static PhysicsSystem* Of(World& w) { return w.GetSystem<PhysicsSystem>(); }

    PhysicsWorld& physics() { return physics_; }
    // Puts what was enabled since the last step into the world now (queries call it).
    void Flush();
    // The component behind a backend collider; null when it is gone.
    Collider* ColliderOf(ColliderId id) const;
    // Registered components (enabled, on active entities).
    int colliderCount() const { return int(colliders_.size()); }
    int bodyCount() const { return int(bodies_.size()); }
    // The last entity-level casts (scene_queries.h), for debug drawing.
    const CastLog& casts() const { return casts_; }

    void OnPhysicsStep(float dt) override;

private:
    friend class Collider;
    friend class Rigidbody;
    friend PhysicsSystem* InstallPhysics(World& w);
    friend void RecordCast(PhysicsSystem& s, const Vec3& from, const Vec3& to, bool hit);
    struct ColliderRec {
        Entity* entity;
        Collider* collider;
        uint32_t version;  // entity transform version last pushed
        int32_t layer;     // entity layer last pushed
    };
    struct HandleSlot {
        Ref<Collider> ref;
        uint32_t generation = 1;
    };

    void Enter(Collider* c);
    void Leave(Collider* c);
    void Recreate(Collider* c);
    void Enter(Rigidbody* b);
    void Leave(Rigidbody* b);
    void MarkPending(Collider* c);
    void Create(Collider* c);
    void Create(Rigidbody* b);
    void DestroyBackend(Collider* c);
    Rigidbody* BodyFor(const Collider& c) const;
    void ApplyFields(Rigidbody& b);

    uint64_t NewHandle(Collider* c);
    void ReleaseHandle(uint64_t handle);
    Collider* HandleTarget(uint64_t handle) const;

    void PushColliders();
    void Push(ColliderRec& r);
    void PushBodies();
    void PullBodies();
    void DeliverEvents();

    PhysicsWorld physics_;
    DenseList<ColliderRec> colliders_;
    DenseList<Rigidbody*> bodies_;
    std::vector<Collider*> pendingColliders_, flushColliders_;
    std::vector<Rigidbody*> pendingBodies_, flushBodies_;
    std::vector<HandleSlot> handles_;
    std::vector<uint32_t> freeHandles_;
    std::vector<PhysicsEvent> events_;
    std::vector<uint8_t> skip_;
    std::vector<Collider*> scratch_;
    std::vector<Entity*> changed_;
    CastLog casts_;
};

// Adds the physics system to the world (once; later calls return it) and takes in the bodies
// and colliders already enabled there.
PhysicsSystem* InstallPhysics(World& w);

}  // namespace ih
