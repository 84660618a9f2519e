// World lifetime, gravity, layers, handle lookup and the step.
#include "engine/physics/physics_world.h"

#include "engine/physics/physics_world_impl.h"

namespace ih {

using phys::Sane;
using phys::ToBt;
using phys::ToGlm;

PhysicsWorldImpl::PhysicsWorldImpl(glm::vec3 gravity) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(gravity));
    // Static and kinematic AABBs are updated when they are moved, not every step.
    world.setForceUpdateAllAabbs(false);
    layerNames[kDefaultLayer] = "Default";
    layerNames[kIgnoreRaycastLayer] = "Ignore Raycast";
}

// Members are destroyed in reverse order of declaration, so the body and collider slots go before
// the Bullet world. Emptying the world first keeps its destructor from touching objects that are
// already freed.
PhysicsWorldImpl::~PhysicsWorldImpl() {
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    while (objects.size() > 0) world.removeCollisionObject(objects[objects.size() - 1]);
}

namespace {
// A handle resolves only if its index is in range and that slot is alive with the same generation.
// If slot 3 is now at generation 2, handle 3:1 yields nullptr instead of the new occupant.
template <class Slot, class Id>
Slot* Find(std::vector<Slot>& slots, uint32_t owner, Id id, const char* op, const char* what) {
    // Generation 0 marks a null handle; it skips this test and ends in the warning below.
    if (id.generation != 0 && id.owner != owner) {
        log::Error("physics: {} refused: the {} handle {}:{} belongs to another world", op, what,
                   id.index, id.generation);
        return nullptr;
    }
    if (id.generation != 0 && id.index < slots.size()) {
        Slot& s = slots[id.index];
        if (s.alive && s.generation == id.generation) return &s;
    }
    log::Warning("physics: {} ignored: stale or null {} handle {}:{}", op, what, id.index,
                 id.generation);
    return nullptr;
}
}  // namespace

BodySlot* PhysicsWorldImpl::FindBody(BodyId id, const char* op) {
    return Find(bodies, owner, id, op, "body");
}
const BodySlot* PhysicsWorldImpl::FindBody(BodyId id, const char* op) const {
    return Find(const_cast<std::vector<BodySlot>&>(bodies), owner, id, op, "body");
}
ColliderSlot* PhysicsWorldImpl::FindCollider(ColliderId id, const char* op) {
    return Find(colliders, owner, id, op, "collider");
}
const ColliderSlot* PhysicsWorldImpl::FindCollider(ColliderId id, const char* op) const {
    return Find(const_cast<std::vector<ColliderSlot>&>(colliders), owner, id, op, "collider");
}

PhysicsWorld::PhysicsWorld(glm::vec3 gravity) {
    // The world needs some gravity to start with, so bad input gets a default here, while
    // SetGravity keeps the current value.
    if (!Sane(gravity)) {
        log::Error("physics: bad gravity, using (0,-9.81,0)");
        gravity = glm::vec3(0.0f, -9.81f, 0.0f);
    }
    impl_ = std::make_unique<PhysicsWorldImpl>(gravity);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    if (!Sane(gravity)) {
        log::Error("physics: SetGravity ignored: bad vector");
        return;
    }
    PhysicsWorldImpl& w = *impl_;
    w.world.setGravity(ToBt(gravity));
    // Bullet only updates awake bodies; sleeping ones must get it too.
    for (BodySlot& b : w.bodies)
        if (b.alive && !b.kinematic && b.useGravity) b.rb->setGravity(ToBt(gravity));
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl_->world.getGravity());
}

bool PhysicsWorld::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount) {
        log::Error("physics: SetLayerName ignored: layer {} out of 0..31", layer);
        return false;
    }
    impl_->layerNames[layer] = std::string(name);
    return true;
}

const std::string& PhysicsWorld::LayerName(int layer) const {
    static const std::string kNone;
    if (layer < 0 || layer >= kLayerCount) return kNone;
    return impl_->layerNames[layer];
}

int PhysicsWorld::LayerFromName(std::string_view name) const {
    // Unnamed layers hold an empty string, so without this check an empty name would match one of
    // them: layer 1 in a new world.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (impl_->layerNames[i] == name) return i;
    return -1;
}

int PhysicsWorld::bodyCount() const {
    return impl_->bodyCount;
}
int PhysicsWorld::colliderCount() const {
    return impl_->colliderCount;
}

void PhysicsWorld::Step(float dt) {
    PhysicsWorldImpl& w = *impl_;
    // Cleared before dt is checked, so a refused step reports no events rather than repeating the
    // old ones.
    w.events.clear();
    // The negated comparison also catches NaN, for which dt > 0 is false.
    if (!(dt > 0.0f) || !Sane(dt)) {
        log::Error("physics: Step ignored: bad dt {}", dt);
        return;
    }
    // A substep limit of zero makes Bullet advance by dt itself, with no time carried over to a
    // later call.
    w.world.stepSimulation(dt, 0, dt);
    // Triggers have their own collision objects, so they are synced after the bodies move and
    // before events are built.
    for (uint32_t slot : w.bodyTriggers) w.SyncTrigger(w.colliders[slot]);
    w.BuildEvents();
    // Slots are released only after BuildEvents, so the index of a collider destroyed before this
    // step is not reused while its old pairs are being ended.
    w.freeColliders.insert(w.freeColliders.end(), w.pendingFreeColliders.begin(),
                           w.pendingFreeColliders.end());
    w.pendingFreeColliders.clear();
}

const std::vector<PhysicsEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}

}  // namespace ih
