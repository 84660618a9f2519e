// Colliders: shapes, where they live in Bullet, enabling, static poses and bounds.
#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace ih {

using phys::Sane;
using phys::ToBt;
using phys::ToGlm;

// Fills in the box fields and leaves the rest of the ColliderDef at its defaults. The def helpers
// check nothing; a bad size is caught when CreateCollider runs CheckDef.
ColliderDef BoxDef(glm::vec3 halfExtents, glm::vec3 center) {
    ColliderDef d;
    d.shape = ShapeType::Box;
    d.halfExtents = halfExtents;
    d.center = center;
    return d;
}

// Takes full edge lengths where BoxDef takes half extents: a size of (2, 4, 6) becomes half
// extents (1, 2, 3).
ColliderDef BoxDefSized(glm::vec3 size, glm::vec3 center) {
    return BoxDef(size * 0.5f, center);
}

ColliderDef SphereDef(float radius, glm::vec3 center) {
    ColliderDef d;
    d.shape = ShapeType::Sphere;
    d.radius = radius;
    d.center = center;
    return d;
}

// The height is the total length including both round caps, not just the cylinder between them;
// CreateCollider takes the caps off again.
ColliderDef CapsuleDef(float radius, float height, glm::vec3 center) {
    ColliderDef d;
    d.shape = ShapeType::Capsule;
    d.radius = radius;
    d.height = height;
    d.center = center;
    return d;
}

namespace {
// NaN, infinities and values beyond kMaxMagnitude fail in Sane, so the comparison only sees
// ordinary numbers.
bool Positive(float v) {
    return Sane(v) && v > 0.0f;
}

// Returns nullptr for a usable def, otherwise the reason as a string literal for the log. Only the
// size fields of the chosen shape are looked at, so a sphere passes whatever its halfExtents hold.
const char* CheckDef(const ColliderDef& d) {
    switch (d.shape) {
        case ShapeType::Box:
            if (!Positive(d.halfExtents.x) || !Positive(d.halfExtents.y) ||
                !Positive(d.halfExtents.z))
                return "box half extents must be > 0";
            break;
        case ShapeType::Sphere:
            if (!Positive(d.radius)) return "sphere radius must be > 0";
            break;
        case ShapeType::Capsule:
            if (!Positive(d.radius)) return "capsule radius must be > 0";
            if (!Positive(d.height)) return "capsule height must be > 0";
            break;
        // Stops enum values outside the three shapes, so the shape switch in CreateCollider ends
        // with btShape set.
        default:
            return "unknown shape";
    }
    // For the pose this also demands a quaternion of non-zero length, which SetLocal needs because
    // it normalises the rotation.
    if (!Sane(d.center) || !Sane(d.pose)) return "non-finite centre or pose";
    // Passes uses the layer as a shift count on the query's layer mask, and shifting by a negative
    // or too large count is undefined.
    if (d.layer < 0 || d.layer >= kLayerCount) return "layer out of 0..31";
    if (!Sane(d.friction) || d.friction < 0.0f || !Sane(d.restitution) || d.restitution < 0.0f)
        return "friction and restitution must be >= 0";
    return nullptr;
}

// Compares exactly, without a tolerance. A transform that is off by a rounding error counts as
// non-identity and merely costs RebuildBodyShape a compound.
bool IsIdentity(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return t.getOrigin() == btVector3(0, 0, 0) && m[0] == btVector3(1, 0, 0) &&
           m[1] == btVector3(0, 1, 0) && m[2] == btVector3(0, 0, 1);
}

// Keeps the caller's pose and the derived shape transform in step; c.center must be set first. The
// centre offset turns with the pose: position (10, 0, 0), centre (0, 1, 0) and a quarter turn
// about z put the shape at (9, 0, 0).
void SetLocal(ColliderSlot& c, const Pose& pose) {
    c.pose = Pose{pose.position, glm::normalize(pose.rotation)};
    c.local = ToBt(c.pose) * btTransform(btQuaternion::getIdentity(), ToBt(c.center));
}
}  // namespace

// c.local is already a world transform for a static collider, but relative to the body for an
// attached one.
btTransform PhysicsWorldImpl::ColliderWorld(const ColliderSlot& c) const {
    if (c.body == kNoSlot) return c.local;
    return bodies[c.body].rb->getWorldTransform() * c.local;
}

// Only for colliders with their own collision object: statics and triggers. Solids on a body enter
// the world through RebuildBodyShape instead.
void PhysicsWorldImpl::AddColliderObject(ColliderSlot& c) {
    btCollisionObject& o = *c.object;
    // Bullet gives an object a broadphase handle while it is in the world, so the handle doubles
    // as the "already added" flag.
    if (o.getBroadphaseHandle()) return;
    int group = c.body != kNoSlot ? kGroupBodyTrigger
                : c.trigger       ? kGroupStaticTrigger
                                  : kGroupStatic;
    // Must come before the add, since Bullet computes the broadphase box from the transform the
    // object has at that moment. CreateCollider leaves the body-relative one in it.
    if (c.body != kNoSlot) o.setWorldTransform(ColliderWorld(c));
    world.addCollisionObject(&o, group, MaskOf(group));
    // Statics sleep like Bullet's static bodies; body triggers stay awake to follow their body.
    o.forceActivationState(c.body != kNoSlot ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (c.body == kNoSlot) {
        btVector3 mn, mx;
        c.btShape->getAabb(c.local, mn, mx);
        WakeBodiesIn(mn, mx);  // a sleeping body it appears in must see it
    }
}

// Does nothing for a solid on a body, which has no object, or for a collider already out of the
// world, so DestroyColliderSlot can call it without checking. It reads btShape, which must
// therefore still exist.
void PhysicsWorldImpl::RemoveColliderObject(ColliderSlot& c) {
    if (!c.object || !c.object->getBroadphaseHandle()) return;
    world.removeCollisionObject(c.object.get());
    // A body asleep on this static would otherwise stay asleep, hanging where its support used to
    // be.
    if (c.body == kNoSlot) {
        btVector3 mn, mx;
        c.btShape->getAabb(c.local, mn, mx);
        WakeBodiesIn(mn, mx);
    }
}

// Carries a body trigger along to the body's current pose. A disabled trigger still gets the
// transform, but it has no box in the broadphase to update.
void PhysicsWorldImpl::SyncTrigger(ColliderSlot& c) {
    if (c.body == kNoSlot || !c.object) return;
    c.object->setWorldTransform(ColliderWorld(c));
    if (c.object->getBroadphaseHandle()) world.updateSingleAabb(c.object.get());
}

// Rebuilds the body's Bullet shape from its enabled solid colliders. Needed after any change to
// which solids count: CreateCollider, DestroyColliderSlot and SetColliderEnabled all end up here.
// The shape is swapped between RemoveBody and AddBody, so keep further shape changes inside that
// bracket.
void PhysicsWorldImpl::RebuildBodyShape(uint32_t bodySlot) {
    BodySlot& b = bodies[bodySlot];
    RemoveBody(b);
    b.solids.clear();
    // solids becomes the enabled non-trigger subset of colliders, in attachment order. Ray and
    // overlap queries walk this list, and BuildEvents looks up child indices in it.
    for (uint32_t slot : b.colliders) {
        ColliderSlot& c = colliders[slot];
        c.child = -1;
        if (!c.trigger && c.enabled) b.solids.push_back(slot);
    }
    std::unique_ptr<btCompoundShape> compound;
    // A body with no enabled solids, for example one carrying only triggers, still needs some
    // shape to point at.
    btCollisionShape* shape = &emptyShape;
    // A lone collider sitting exactly at the body origin is used directly, without a compound
    // around it. ColliderOf recognises this case by the null compound.
    if (b.solids.size() == 1 && IsIdentity(colliders[b.solids[0]].local)) {
        shape = colliders[b.solids[0]].btShape.get();
    } else if (!b.solids.empty()) {
        // The false turns off the compound's own AABB tree; the second argument only reserves room
        // for the children.
        compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderSlot& c = colliders[b.solids[i]];
            // Children go in by solids order, so Bullet's child index i is also the index into
            // b.solids. The compound stores a raw pointer, so each btShape has to outlive it.
            compound->addChildShape(c.local, c.btShape.get());
            c.child = static_cast<int>(i);
        }
        shape = compound.get();
    }
    // The body is pointed at the new shape before the next line frees the old compound; the other
    // way round it would briefly hold a dangling pointer.
    b.rb->setCollisionShape(shape);
    b.compound = std::move(compound);
    // A Bullet body has one friction and one restitution, so the first enabled solid decides for
    // all. With frictions 0.2 and 0.9 the body uses 0.2, and disabling the first collider changes
    // it to 0.9.
    const ColliderSlot* first = b.solids.empty() ? nullptr : &colliders[b.solids[0]];
    b.rb->setFriction(first ? first->friction : 0.5f);
    b.rb->setRestitution(first ? first->restitution : 0.0f);
    AddBody(b);
}

// Both the def and the body are checked before a slot is taken, so a rejected call returns a null
// id and leaves nothing to undo. A null body id asks for a static collider.
ColliderId PhysicsWorld::CreateCollider(BodyId bodyId, const ColliderDef& def) {
    PhysicsWorldImpl& w = *impl_;
    if (const char* why = CheckDef(def)) {
        log::Error("physics: CreateCollider rejected: {}", why);
        return {};
    }
    uint32_t bodySlot = kNoSlot;
    if (!bodyId.IsNull()) {
        if (!w.FindBody(bodyId, "CreateCollider")) return {};
        bodySlot = bodyId.index;
    }
    uint32_t slot;
    // A reused slot keeps the generation that DestroyColliderSlot bumped, so ids of its previous
    // owner no longer match.
    if (!w.freeColliders.empty()) {
        slot = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        slot = static_cast<uint32_t>(w.colliders.size());
        w.colliders.emplace_back();
    }
    // Taken only after the vector may have grown, since growth can move the slots and would leave
    // an earlier reference dangling.
    ColliderSlot& c = w.colliders[slot];
    c.alive = true;
    c.enabled = true;
    c.trigger = def.isTrigger;
    c.shape = def.shape;
    c.layer = def.layer;
    c.body = bodySlot;
    c.child = -1;
    c.userData = def.userData;
    c.friction = def.friction;
    c.restitution = def.restitution;
    c.center = def.center;
    // Reads c.center, so it has to follow the assignment above.
    SetLocal(c, def.pose);
    switch (def.shape) {
        case ShapeType::Box:
            c.halfExtents = ToBt(def.halfExtents);
            c.btShape = std::make_unique<btBoxShape>(c.halfExtents);  // margin kept inside
            break;
        case ShapeType::Sphere:
            c.radius = def.radius;
            c.btShape = std::make_unique<btSphereShape>(def.radius);
            break;
        case ShapeType::Capsule:
            c.radius = def.radius;
            // Removes the caps from the total height: radius 0.5 and height 2 give halfHeight 0.5,
            // and Bullet gets the cylinder length 1. With height 1 nothing is left between the
            // caps, so a sphere is built while c.shape still says Capsule.
            c.halfHeight = std::max(0.0f, def.height * 0.5f - def.radius);
            if (c.halfHeight > 0.0f)
                c.btShape = std::make_unique<btCapsuleShape>(c.radius, 2.0f * c.halfHeight);
            else
                c.btShape = std::make_unique<btSphereShape>(c.radius);
            break;
    }

    // A solid on a body gets no object of its own, because it becomes part of the body's shape.
    // SetColliderEnabled later tells the two kinds apart by whether object is null.
    if (bodySlot == kNoSlot || c.trigger) {
        c.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c.object;
        o.setCollisionShape(c.btShape.get());
        // A user index of zero or more names a collider slot. Bodies use negative ones, slot s as
        // -s - 1, which is how queries and events decode what they hit.
        o.setUserIndex(static_cast<int>(slot));
        // Shifted by one so that 0 can mean "no body": body slot 0 is stored as 1.
        o.setUserIndex2(bodySlot == kNoSlot ? 0 : static_cast<int>(bodySlot) + 1);
        int flags = bodySlot == kNoSlot ? btCollisionObject::CF_STATIC_OBJECT
                                        : btCollisionObject::CF_KINEMATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o.setCollisionFlags(flags);
        o.setFriction(c.friction);
        o.setRestitution(c.restitution);
        // Final for a static collider. For a body trigger AddColliderObject replaces it with the
        // world transform.
        o.setWorldTransform(c.local);
        w.AddColliderObject(c);
    }
    if (bodySlot != kNoSlot) {
        // The slot has to be listed before RebuildBodyShape runs, as that reads b.colliders. A
        // trigger leaves the body's shape alone.
        w.bodies[bodySlot].colliders.push_back(slot);
        if (c.trigger)
            w.bodyTriggers.push_back(slot);
        else
            w.RebuildBodyShape(bodySlot);
    }
    ++w.colliderCount;
    return w.IdOf(slot);
}

// With rebuildBody false the body's solids and Bullet shape still refer to this collider, so the
// caller must rebuild or drop the body itself. The slot is erased from b.colliders either way, so
// do not iterate over that list while calling this.
void PhysicsWorldImpl::DestroyColliderSlot(uint32_t slot, bool rebuildBody) {
    ColliderSlot& c = colliders[slot];
    RemoveColliderObject(c);
    if (c.body != kNoSlot) {
        BodySlot& b = bodies[c.body];
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), slot));
        if (c.trigger)
            bodyTriggers.erase(std::find(bodyTriggers.begin(), bodyTriggers.end(), slot));
        else if (rebuildBody)
            RebuildBodyShape(c.body);
    }
    // By now the world and, after a rebuild, the body have let go of the shape. The object goes
    // first because it points at btShape.
    c.object.reset();
    c.btShape.reset();
    c.alive = false;
    // Makes every id handed out for this slot stale. Zero is skipped on wrap-around because
    // IsValid treats generation 0 as the null id.
    if (++c.generation == 0) c.generation = 1;
    // Parked here and not in freeColliders, so CreateCollider cannot hand the slot out at once.
    // BuildEvents matches pairs by slot number, and a slot reused too early would make a new
    // collider's contact look like the old one continuing.
    pendingFreeColliders.push_back(slot);
    --colliderCount;
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    if (impl_->FindCollider(id, "DestroyCollider")) impl_->DestroyColliderSlot(id.index, true);
}

// Tests silently. The owner check turns away ids from another world, and the index is
// range-checked before it is used.
bool PhysicsWorld::IsValid(ColliderId id) const {
    const auto& cs = impl_->colliders;
    return id.generation != 0 && id.owner == impl_->owner && id.index < cs.size() &&
           cs[id.index].alive && cs[id.index].generation == id.generation;
}

// Setting the current state again returns early and spares a body rebuild. Disabling a solid can
// also change the body's friction and restitution if it was the first one.
void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    PhysicsWorldImpl& w = *impl_;
    ColliderSlot* c = w.FindCollider(id, "SetColliderEnabled");
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    if (c->object) {
        if (enabled)
            w.AddColliderObject(*c);
        else
            w.RemoveColliderObject(*c);
    } else {
        w.RebuildBodyShape(c->body);
    }
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
    const ColliderSlot* c = impl_->FindCollider(id, "IsColliderEnabled");
    return c && c->enabled;
}

// A stale id gives kStaticBody as well, so the result alone does not tell it from a static
// collider.
BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    const ColliderSlot* c = impl_->FindCollider(id, "ColliderBody");
    if (!c || c->body == kNoSlot) return kStaticBody;
    return impl_->BodyIdOf(c->body);
}

ShapeType PhysicsWorld::ColliderShape(ColliderId id) const {
    const ColliderSlot* c = impl_->FindCollider(id, "ColliderShape");
    return c ? c->shape : ShapeType::Box;
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const ColliderSlot* c = impl_->FindCollider(id, "IsTrigger");
    return c && c->trigger;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderSlot* c = impl_->FindCollider(id, "SetColliderLayer");
    if (!c) return;
    if (layer < 0 || layer >= kLayerCount) {
        log::Error("physics: SetColliderLayer ignored: layer {} out of 0..31", layer);
        return;
    }
    // Nothing in Bullet needs refreshing: the collision mask comes from the group, while queries
    // read the layer through Passes on every call.
    c->layer = layer;
}

int PhysicsWorld::ColliderLayer(ColliderId id) const {
    const ColliderSlot* c = impl_->FindCollider(id, "ColliderLayer");
    return c ? c->layer : -1;
}

void PhysicsWorld::SetColliderUserData(ColliderId id, uint64_t userData) {
    if (ColliderSlot* c = impl_->FindCollider(id, "SetColliderUserData")) c->userData = userData;
}

uint64_t PhysicsWorld::ColliderUserData(ColliderId id) const {
    const ColliderSlot* c = impl_->FindCollider(id, "ColliderUserData");
    return c ? c->userData : 0;
}

// Moves a static collider; attached ones are refused because the body determines where they are.
void PhysicsWorld::SetPose(ColliderId id, const Pose& pose) {
    PhysicsWorldImpl& w = *impl_;
    ColliderSlot* c = w.FindCollider(id, "SetPose");
    if (!c) return;
    if (c->body != kNoSlot) {
        log::Warning("physics: SetPose ignored: collider {} moves with its body", id.index);
        return;
    }
    if (!Sane(pose)) {
        log::Error("physics: SetPose ignored: non-finite pose");
        return;
    }
    // The core pushes every static pose each frame; most have not moved.
    glm::quat q = glm::normalize(pose.rotation);
    // c->pose.rotation is stored normalised, so the incoming one must be normalised too before an
    // exact compare can recognise an unmoved pose.
    if (pose.position == c->pose.position && q == c->pose.rotation) return;
    btVector3 oldMin, oldMax, mn, mx;
    // The old bounds have to be read before SetLocal overwrites c->local.
    c->btShape->getAabb(c->local, oldMin, oldMax);
    SetLocal(*c, pose);
    c->object->setWorldTransform(c->local);
    // A disabled collider stops here with its new transform already in the object, which is what
    // AddColliderObject will use when it is enabled again.
    if (!c->object->getBroadphaseHandle()) return;
    w.world.updateSingleAabb(c->object.get());
    c->btShape->getAabb(c->local, mn, mx);
    // Wakes over the union of old and new bounds, for bodies that lost their support as well as
    // those now touched. A move from x 0..1 to 5..6 wakes everything in 0..6.
    mn.setMin(oldMin);
    mx.setMax(oldMax);
    w.WakeBodiesIn(mn, mx);
}

Pose PhysicsWorld::GetPose(ColliderId id) const {
    const PhysicsWorldImpl& w = *impl_;
    const ColliderSlot* c = w.FindCollider(id, "GetPose");
    if (!c) return Pose{};
    if (c->body == kNoSlot) return c->pose;
    // Uses c->pose and not c->local, so the centre offset stays out and the caller gets the pose
    // in the terms it was set in.
    return phys::ToPose(w.bodies[c->body].rb->getWorldTransform() * phys::ToBt(c->pose));
}

Bounds PhysicsWorld::ColliderBounds(ColliderId id) const {
    const PhysicsWorldImpl& w = *impl_;
    const ColliderSlot* c = w.FindCollider(id, "ColliderBounds");
    if (!c) return Bounds{};
    btVector3 mn, mx;
    // Computed from the shape itself, not from the broadphase, so it also works for a disabled
    // collider. Corners (0, 0, 0) and (2, 4, 6) return centre (1, 2, 3) with half extents (1, 2,
    // 3).
    c->btShape->getAabb(w.ColliderWorld(*c), mn, mx);
    return Bounds{ToGlm((mn + mx) * 0.5f), ToGlm((mx - mn) * 0.5f)};
}

}  // namespace ih
