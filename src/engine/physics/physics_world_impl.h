#pragma once
// Inside of PhysicsWorld: the Bullet world and the slot tables behind the handles.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_math.h"
#include "engine/physics/physics_world.h"

namespace ih {

inline constexpr uint32_t kNoSlot = 0xffffffffu;

// Broadphase groups. The masks below decide which pairs exist at all: static-static never,
// kinematic-static only for triggers, anything with a dynamic body or a trigger on a body.
enum : int {
    kGroupStatic = 1,
    kGroupStaticTrigger = 2,
    kGroupKinematic = 4,
    kGroupDynamic = 8,
    kGroupBodyTrigger = 16,
    kGroupAll = 31,
};

inline int MaskOf(int group) {
    switch (group) {
        case kGroupStatic:
            return kGroupDynamic | kGroupBodyTrigger;
        case kGroupStaticTrigger:
            return kGroupKinematic | kGroupDynamic | kGroupBodyTrigger;
        case kGroupKinematic:
            return kGroupStaticTrigger | kGroupDynamic | kGroupBodyTrigger;
        default:
            return kGroupAll;
    }
}

struct ColliderSlot {
    uint32_t generation = 1;
    bool alive = false;
    bool enabled = true;
    bool trigger = false;
    ShapeType shape = ShapeType::Box;
    int layer = 0;
    uint32_t body = kNoSlot;  // owning body slot, kNoSlot when static
    int child = -1;           // child index in the body's compound, -1 otherwise
    btVector3 halfExtents{0, 0, 0};
    float radius = 0.0f;
    float halfHeight = 0.0f;  // capsule: half the length of its inner segment
    Pose pose;
    glm::vec3 center{0.0f};
    btTransform local = btTransform::getIdentity();  // pose * centre; world space when static
    uint64_t userData = 0;
    float friction = 0.5f;
    float restitution = 0.0f;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;  // static solids and every trigger have their own
};

struct BodySlot {
    uint32_t generation = 1;
    bool alive = false;
    bool kinematic = false;
    bool useGravity = true;
    bool allowSleep = true;
    float mass = 1.0f;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<uint32_t> colliders;  // every attached collider
    std::vector<uint32_t> solids;     // enabled solid colliders, in shape child order
};

// A touching pair of this step. key orders (trigger?, a, b) for the merge with the last step.
struct PairRecord {
    uint64_t key = 0;
    ColliderId a, b;
    uint64_t userDataA = 0, userDataB = 0;
    const btPersistentManifold* manifold = nullptr;
    bool flip = false;  // manifold body0 is b
};

// No pair between a body and its own trigger colliders.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        int o0 = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
        int o1 = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
        return o0 == 0 || o0 != o1;
    }
};

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(glm::vec3 gravity);
    ~PhysicsWorldImpl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btEmptyShape emptyShape;

    std::array<std::string, kLayerCount> layerNames;
    const uint32_t owner = NewHandleOwner();  // in every handle this world gives out

    std::vector<BodySlot> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<ColliderSlot> colliders;
    std::vector<uint32_t> freeColliders;
    // Destroyed collider slots wait for the next Step before reuse, so that a pair key (slot
    // indices) of the last step never names a new collider.
    std::vector<uint32_t> pendingFreeColliders;
    std::vector<uint32_t> bodyTriggers;  // trigger colliders attached to bodies
    int bodyCount = 0;
    int colliderCount = 0;

    std::vector<PairRecord> pairs, lastPairs;
    std::vector<PhysicsEvent> events;

    BodySlot* FindBody(BodyId id, const char* op);
    const BodySlot* FindBody(BodyId id, const char* op) const;
    ColliderSlot* FindCollider(ColliderId id, const char* op);
    const ColliderSlot* FindCollider(ColliderId id, const char* op) const;
    ColliderId IdOf(uint32_t slot) const { return {slot, colliders[slot].generation, owner}; }
    BodyId BodyIdOf(uint32_t slot) const { return {slot, bodies[slot].generation, owner}; }

    // Bodies enter the world with the group of their kind; RebuildBodyShape redoes the shape
    // from the enabled solid colliders (takes the body out of the world and back).
    void AddBody(BodySlot& b);
    void RemoveBody(BodySlot& b);
    void RebuildBodyShape(uint32_t bodySlot);
    void AddColliderObject(ColliderSlot& c);
    void RemoveColliderObject(ColliderSlot& c);
    void SyncTrigger(ColliderSlot& c);
    void SyncBodyTriggers(const BodySlot& b);
    btTransform ColliderWorld(const ColliderSlot& c) const;
    void DestroyColliderSlot(uint32_t slot, bool rebuildBody);
    // Bullet never wakes a sleeping body for a static that moves or goes away under it.
    void WakeBodiesIn(const btVector3& aabbMin, const btVector3& aabbMax);

    void BuildEvents();
};

}  // namespace ih
