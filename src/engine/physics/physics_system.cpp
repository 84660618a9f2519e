/*
 * Keeps a physics world in step with the entities in both directions and reports contacts and
 * triggers to their components. Enter registers a component and queues it; Flush turns what is
 * queued into backend bodies and colliders; Leave takes a component out again. A step flushes,
 * pushes changed transforms, layers and fields, runs the simulation, writes poses back and then
 * delivers events. Transform versions and last applied values, kept for each component, tell a new
 * change from one already passed on. Events carry handles instead of pointers, so a collider keeps
 * its identity when its backend object is rebuilt.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/contact_info.h"
#include "engine/physics/rigidbody.h"

namespace ih {

namespace {

Pose EntityPose(const Entity& e) {
    return Pose{e.position(), e.rotation()};
}

// Undoes the parent's rotation on the offset and on the child's rotation. With the parent at
// (10,0,0) turned 90 degrees about Y and the child at (10,0,5), the offset (0,0,5) becomes
// (-5,0,0). Scale plays no part, and normalizing keeps rounding from pulling the quaternion off
// unit length.
Pose Relative(const Pose& parent, const Pose& child) {
    const Quat inv = glm::inverse(parent.rotation);
    return Pose{inv * (child.position - parent.position), glm::normalize(inv * child.rotation)};
}

// Re-deriving a child's pose from world matrices gives float noise; only real moves count.
bool Near(const Pose& a, const Pose& b) {
    const Vec3 d = a.position - b.position;
    return glm::dot(d, d) < 1e-10f && std::fabs(glm::dot(a.rotation, b.rotation)) > 1.0f - 1e-9f;
}

// Compares bits because NaN never equals itself with ==: a NaN field would look newly changed on
// every step and be logged each time. The price is that 0.0 and -0.0 count as different, which
// only costs one more apply.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The upper bound matches BodyDef, which takes only numbers below 1e9; NaN and infinity fail
// isfinite.
bool ValidMass(float m) {
    return std::isfinite(m) && m > 0.0f && m < 1e9f;
}

bool ValidDrag(float d) {
    return std::isfinite(d) && d >= 0.0f;
}

// Per-second velocity factor exp(-drag) as the world's damping fraction.
float Damping(float drag) {
    // Maps any valid drag into the 0..1 range that BodyDef asks for: drag 0 gives 0, drag 1 gives
    // about 0.632, and large drags approach 1. A negative drag would give a negative fraction, so
    // callers check ValidDrag first.
    return 1.0f - std::exp(-drag);
}

// Layers outside 0..31 fall back to the default, so 32 and -1 both become 0. The records keep the
// raw layer, so change detection compares what the entity really holds.
int SafeLayer(int32_t layer) {
    return layer >= 0 && layer < kLayerCount ? layer : kDefaultLayer;
}

}  // namespace

// The two lambdas hand the lists each component's own index_ to keep its position in, which is how
// a record is reached as colliders_[c->index_] without a search.
PhysicsSystem::PhysicsSystem(const Vec3& gravity)
    : physics_(gravity),
      colliders_([](ColliderRec& r) -> int& { return r.collider->index_; }),
      bodies_([](Rigidbody*& b) -> int& { return b->index_; }) {}

PhysicsSystem::~PhysicsSystem() {
    // The world's entities are gone before its systems; anything left is forgotten, not freed.
    for (auto& r : colliders_) r.collider->system_ = nullptr;
    for (Rigidbody* b : bodies_) b->system_ = nullptr;
}

PhysicsSystem* InstallPhysics(World& w) {
    if (PhysicsSystem* s = PhysicsSystem::Of(w)) return s;
    PhysicsSystem* s = w.AddSystem<PhysicsSystem>();
    // Enter only queues, so the order in which bodies and colliders are met here does not matter;
    // Flush creates the bodies first.
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                s->Enter(rb);
            else if (auto* col = dynamic_cast<Collider*>(c.get()))
                s->Enter(col);
        }
    }
    return s;
}

// --- Handles: collider user data that outlives re-creation -------------------------------

uint64_t PhysicsSystem::NewHandle(Collider* c) {
    uint32_t index;
    if (!freeHandles_.empty()) {
        index = freeHandles_.back();
        freeHandles_.pop_back();
    } else {
        index = uint32_t(handles_.size());
        handles_.emplace_back();
    }
    // The low half holds index + 1 and the high half the generation, so no handle is 0 and 0 can
    // mean "none yet". Slot 0 at generation 1 gives 0x0000000100000001.
    handles_[index].ref = c;
    return (uint64_t(handles_[index].generation) << 32) | (index + 1);
}

// Raising the generation makes every copy of the old handle stale before the slot is reused: after
// slot 0 goes from 1 to 2, a handle carrying 1 no longer matches. A second release of the same
// handle fails that match too, so the index cannot enter the free list twice.
void PhysicsSystem::ReleaseHandle(uint64_t handle) {
    const uint32_t index = uint32_t(handle) - 1;
    if (index >= handles_.size() || handles_[index].generation != uint32_t(handle >> 32)) return;
    HandleSlot& s = handles_[index];
    s.ref.reset();
    // On overflow the count skips 0, so a slot's generation is always at least 1.
    if (++s.generation == 0) s.generation = 1;
    freeHandles_.push_back(index);
}

Collider* PhysicsSystem::HandleTarget(uint64_t handle) const {
    // Handle 0 needs no test of its own: 0 - 1 wraps to 0xffffffff, which the range check turns
    // away.
    const uint32_t index = uint32_t(handle) - 1;
    if (index >= handles_.size() || handles_[index].generation != uint32_t(handle >> 32))
        return nullptr;
    return handles_[index].ref.get();
}

Collider* PhysicsSystem::ColliderOf(ColliderId id) const {
    // Checked first because the world logs a refused call for a stale id, while here a stale id is
    // an ordinary "gone".
    if (!physics_.IsValid(id)) return nullptr;
    return HandleTarget(physics_.ColliderUserData(id));
}

// --- Entering and leaving -------------------------------------------------------------------

void PhysicsSystem::Enter(Collider* c) {
    if (c->system_) return;
    c->system_ = this;
    // The handle is made once and Leave does not release it, so a collider switched off and on
    // again has the same user data. DeliverEvents relies on this to match an end with a start.
    if (!c->handle_) c->handle_ = NewHandle(c);
    // The zero version and layer are placeholders. Create fills in the real ones, and until then
    // Push stops at the pending flag.
    colliders_.Add({c->entity(), c, 0, 0});
    c->entity()->WatchChanges();
    c->rejected_ = false;
    MarkPending(c);
}

// The flag mirrors membership of pendingColliders_, so a collider is queued at most once and Leave
// knows whether it has to search the list.
void PhysicsSystem::MarkPending(Collider* c) {
    if (c->pending_) return;
    c->pending_ = true;
    pendingColliders_.push_back(c);
}

// Clears both directions of the link, the collider's body_ and the body's list, so neither keeps a
// pointer to the other. The registration, the handle and the pending flag are left alone, which
// lets Recreate simply queue the collider again.
void PhysicsSystem::DestroyBackend(Collider* c) {
    if (!c->id_.IsNull()) {
        if (physics_.IsValid(c->id_)) physics_.DestroyCollider(c->id_);
        c->id_ = {};
    }
    if (c->body_) {
        std::erase(c->body_->colliders_, c);
        c->body_ = nullptr;
    }
}

void PhysicsSystem::Recreate(Collider* c) {
    DestroyBackend(c);
    MarkPending(c);
}

// The pending entry has to go as well, or the next Flush would create a collider that is no longer
// registered. UnwatchChanges pairs with the WatchChanges in Enter.
void PhysicsSystem::Leave(Collider* c) {
    if (c->system_ != this) return;
    DestroyBackend(c);
    if (c->pending_) {
        std::erase(pendingColliders_, c);
        c->pending_ = false;
    }
    c->entity()->UnwatchChanges();
    colliders_.RemoveAt(size_t(c->index_));
    c->system_ = nullptr;
}

void PhysicsSystem::Enter(Rigidbody* b) {
    if (b->system_) return;
    b->system_ = this;
    bodies_.Add(b);
    b->pending_ = true;
    pendingBodies_.push_back(b);
}

void PhysicsSystem::Leave(Rigidbody* b) {
    if (b->system_ != this) return;
    if (!b->id_.IsNull()) {
        // Its colliders go with it and come back static, or on a body further up.
        for (Collider* c : b->colliders_) {
            // The ids are cleared without DestroyCollider because destroying the body removes its
            // colliders. They are only queued here; by the time Flush runs, system_ is null and
            // BodyFor no longer returns this body.
            c->id_ = {};
            c->body_ = nullptr;
            MarkPending(c);
        }
        b->colliders_.clear();
        physics_.DestroyBody(b->id_);
        b->id_ = {};
    }
    if (b->pending_) {
        std::erase(pendingBodies_, b);
        b->pending_ = false;
    }
    bodies_.Remove(b);
    b->system_ = nullptr;
    b->movePending_ = false;
}

// --- Creation -------------------------------------------------------------------------------

void PhysicsSystem::Flush() {
    // Swapping the lists lets Create queue more work while the loop walks the flush list. Creating
    // a body can queue colliders below it, and these are picked up by the collider half of the
    // same pass.
    while (!pendingBodies_.empty() || !pendingColliders_.empty()) {
        // Bodies first, so that colliders created below find them.
        flushBodies_.swap(pendingBodies_);
        for (Rigidbody* b : flushBodies_) {
            b->pending_ = false;
            Create(b);
        }
        flushBodies_.clear();
        flushColliders_.swap(pendingColliders_);
        for (Collider* c : flushColliders_) {
            if (!c->pending_) continue;
            c->pending_ = false;
            Create(c);
        }
        flushColliders_.clear();
    }
}

// A body counts only once it is registered here and exists in the backend. Otherwise the result is
// null, and Create then makes the collider static.
Rigidbody* PhysicsSystem::BodyFor(const Collider& c) const {
    Rigidbody* rb = c.attachedRigidbody();
    return rb && rb->system_ == this && !rb->id_.IsNull() ? rb : nullptr;
}

void PhysicsSystem::Create(Rigidbody* b) {
    Entity* e = b->entity();
    BodyDef d;
    d.type = b->isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    d.pose = EntityPose(*e);
    d.useGravity = b->useGravity;
    if (ValidMass(b->mass)) {
        d.mass = b->mass;
    } else {
        log::Error("{}: mass {} must be > 0; using 1", DescribeObject(b), b->mass);
        // Remembered so that ApplyFields does not log the same bad mass again on the next step.
        b->rejectedMass_ = b->mass;
    }
    if (ValidDrag(b->drag))
        d.linearDamping = Damping(b->drag);
    else
        b->rejectedDrag_ = b->drag;
    d.angularDamping = Damping(0.05f);
    if (ValidDrag(b->angularDrag))
        d.angularDamping = Damping(b->angularDrag);
    else
        b->rejectedAngularDrag_ = b->angularDrag;
    if (!ValidDrag(b->drag) || !ValidDrag(b->angularDrag))
        log::Error("{}: drag must be >= 0; using none", DescribeObject(b));
    b->id_ = physics_.CreateBody(d);
    // The body stays in bodies_ with a null id: PushBodies and PullBodies pass over it, and
    // BodyFor does not offer it to colliders.
    if (b->id_.IsNull()) return;  // logged by the world
    // These record what the world was given, not what the fields say, so ApplyFields sends only
    // later differences.
    b->appliedMass_ = d.mass;
    b->appliedDrag_ = ValidDrag(b->drag) ? b->drag : 0.0f;
    b->appliedAngularDrag_ = ValidDrag(b->angularDrag) ? b->angularDrag : 0.05f;
    b->appliedGravity_ = b->useGravity;
    b->appliedKinematic_ = b->isKinematic;
    b->version_ = e->transformVersion();
    b->movePending_ = false;

    // Colliders below it that were static or on another body belong to it now.
    scratch_.clear();
    e->GetComponentsInChildren<Collider>(scratch_);
    // Pending colliders are skipped since they are created after the bodies and will find this one
    // anyway. The BodyFor test leaves a collider alone when it is attached to a different body.
    for (Collider* c : scratch_)
        if (c->system_ == this && !c->pending_ && c->body_ != b && BodyFor(*c) == b) Recreate(c);
}

void PhysicsSystem::Create(Collider* c) {
    Entity* e = c->entity();
    ColliderRec& rec = colliders_[c->index_];
    // Recorded before anything can fail, so that a rejected collider is also compared against the
    // state it was rejected in.
    rec.version = e->transformVersion();
    rec.layer = e->layer();
    const Vec3 scale = e->lossyScale();
    // Scale goes into the shape's sizes through MakeDef, so Push compares against this value to
    // decide whether the shape must be rebuilt, or a rejected one tried again.
    c->scale_ = scale;
    ColliderDef d;
    if (!c->MakeDef(scale, d)) {
        if (!c->rejected_)
            log::Error("{}: collider not added: sizes must be > 0 and finite", DescribeObject(c));
        c->rejected_ = true;
        return;
    }
    Rigidbody* body = BodyFor(*c);
    const Pose world = EntityPose(*e);
    // Both poses come from the entities, not from the world, so the result holds even when the
    // body's own move has not been pushed yet.
    d.pose = body ? Relative(EntityPose(*body->entity()), world) : world;
    if (SafeLayer(rec.layer) != rec.layer)
        log::Error("{}: layer {} out of 0..31; using 0", DescribeObject(c), rec.layer);
    d.layer = SafeLayer(rec.layer);
    d.userData = c->handle_;
    const ColliderId id = physics_.CreateCollider(body ? body->id_ : kStaticBody, d);
    if (id.IsNull()) {
        c->rejected_ = true;  // logged by the world
        return;
    }
    c->rejected_ = false;
    c->id_ = id;
    c->local_ = d.pose;
    c->body_ = body;
    if (body) body->colliders_.push_back(c);
}

// --- The step -------------------------------------------------------------------------------

void PhysicsSystem::OnPhysicsStep(float dt) {
    // Creating first records current versions and layers, so PushColliders finds nothing to do for
    // new colliders. PushBodies needs the ids made here. PullBodies runs before DeliverEvents so
    // that hooks see the entities where the step left them.
    Flush();
    PushColliders();
    Flush();  // what the push took out to re-create
    PushBodies();
    physics_.Step(dt);
    PullBodies();
    DeliverEvents();
}

// Only the entities whose transform or layer changed since the last step (the world's changed
// list): idle scenery costs nothing here.
void PhysicsSystem::PushColliders() {
    world().TakeChanged(changed_);
    for (Entity* e : changed_) {
        if (!e->IsAlive()) continue;
        for (const auto& comp : e->components()) {
            // The type's description answers without the cost of a cast over every component.
            if (!comp->Type().IsA(Collider::StaticType())) continue;
            // The cast needs no runtime check because the type test above has already established
            // a Collider. An entity may hold several, so the loop goes on after a match.
            auto* c = static_cast<Collider*>(comp.get());
            if (c->system_ == this) Push(colliders_[c->index_]);
        }
    }
}

void PhysicsSystem::Push(ColliderRec& r) {
    const uint32_t version = r.entity->transformVersion();
    const int32_t layer = r.entity->layer();
    if (version == r.version && layer == r.layer) return;
    Collider* c = r.collider;
    // Create will read the current transform and layer itself, so the record is left as it is.
    if (c->pending_) return;
    if (c->id_.IsNull()) {  // rejected: try again when the scale changes
        if (version != r.version && r.entity->lossyScale() != c->scale_) MarkPending(c);
        r.version = version;
        r.layer = layer;
        return;
    }
    if (layer != r.layer) {
        // A layer change is applied in place, without a rebuild, so it causes no contact end or
        // start.
        physics_.SetColliderLayer(c->id_, SafeLayer(layer));
        r.layer = layer;
    }
    if (version == r.version) return;
    r.version = version;
    Entity* e = r.entity;
    if (e->lossyScale() != c->scale_) {
        Recreate(c);
        return;
    }
    // The collider's frame relative to a body on the same entity does not change when that entity
    // moves; PushBodies passes the move on.
    if (c->body_ && c->body_->entity() == e) return;  // moves with its body
    Rigidbody* body = BodyFor(*c);
    if (body != c->body_) {
        Recreate(c);  // re-parented
        return;
    }
    const Pose world = EntityPose(*e);
    if (!body) {
        physics_.SetPose(c->id_, world);
        c->local_ = world;
    } else if (!Near(Relative(EntityPose(*body->entity()), world), c->local_)) {
        Recreate(c);  // moved on its body: the compound is rebuilt
    }
}

// Compares the public fields with the applied ones and sends only differences. A refused value
// leaves the world and the applied value untouched and is logged when it differs from the last one
// refused. The drags go in one call, so an invalid one holds back the other as well.
void PhysicsSystem::ApplyFields(Rigidbody& b) {
    const BodyId id = b.id_;
    if (!SameBits(b.mass, b.appliedMass_)) {
        if (ValidMass(b.mass)) {
            physics_.SetMass(id, b.mass);
            b.appliedMass_ = b.mass;
        } else if (!SameBits(b.mass, b.rejectedMass_)) {
            log::Error("{}: mass {} must be > 0; kept {}", DescribeObject(&b), b.mass,
                       b.appliedMass_);
            b.rejectedMass_ = b.mass;
        }
    }
    if (!SameBits(b.drag, b.appliedDrag_) || !SameBits(b.angularDrag, b.appliedAngularDrag_)) {
        if (ValidDrag(b.drag) && ValidDrag(b.angularDrag)) {
            physics_.SetDamping(id, Damping(b.drag), Damping(b.angularDrag));
            b.appliedDrag_ = b.drag;
            b.appliedAngularDrag_ = b.angularDrag;
        } else if (!SameBits(b.drag, b.rejectedDrag_) ||
                   !SameBits(b.angularDrag, b.rejectedAngularDrag_)) {
            log::Error("{}: drag must be >= 0; kept the last", DescribeObject(&b));
            b.rejectedDrag_ = b.drag;
            b.rejectedAngularDrag_ = b.angularDrag;
        }
    }
    if (b.useGravity != b.appliedGravity_) {
        physics_.SetUseGravity(id, b.useGravity);
        b.appliedGravity_ = b.useGravity;
    }
    if (b.isKinematic != b.appliedKinematic_) {
        // The world has the pose of the last step; the entity may have moved since.
        physics_.SetPose(id, EntityPose(*b.entity()));
        // Taken here so that PushBodies, which runs on after this call, does not see the same move
        // and push it a second time.
        b.version_ = b.entity()->transformVersion();
        physics_.SetKinematic(id, b.isKinematic);
        b.appliedKinematic_ = b.isKinematic;
    }
}

void PhysicsSystem::PushBodies() {
    for (Rigidbody* b : bodies_) {
        if (b->id_.IsNull()) continue;
        ApplyFields(*b);
        Entity* e = b->entity();
        // A requested move takes precedence over a changed entity transform. Its version is not
        // recorded here; PullBodies does that after it has placed the entity.
        if (b->movePending_) {
            if (b->appliedKinematic_)
                physics_.MoveKinematic(b->id_, b->move_);
            else
                physics_.SetPose(b->id_, b->move_);
        } else if (e->transformVersion() != b->version_) {
            const Pose p = EntityPose(*e);
            if (b->appliedKinematic_)
                physics_.MoveKinematic(b->id_, p);
            else
                physics_.SetPose(b->id_, p);  // moved by game code: a teleport
            b->version_ = e->transformVersion();
        }
        // Read after the pushes and before the step because the step's collision response changes
        // velocities, while contact hooks are told the speed of approach.
        b->preStepVelocity_ = physics_.Velocity(b->id_);
    }
}

void PhysicsSystem::PullBodies() {
    for (Rigidbody* b : bodies_) {
        if (b->id_.IsNull()) continue;
        Entity* e = b->entity();
        if (b->appliedKinematic_) {
            // A kinematic entity is written only for a requested move, and then to the exact
            // target. If the entity itself was moved, it is already in place.
            if (b->movePending_) e->SetPositionAndRotation(b->move_.position, b->move_.rotation);
        } else if (b->movePending_ || !physics_.IsSleeping(b->id_)) {
            const Pose p = physics_.GetPose(b->id_);
            e->SetPositionAndRotation(p.position, p.rotation);
        }
        b->movePending_ = false;
        // Read after the write above, so that the system's own placement is not taken for a move
        // by game code in the next PushBodies. Changes made by event hooks come later and are
        // still noticed.
        b->version_ = e->transformVersion();
    }
}

// --- Events ---------------------------------------------------------------------------------

namespace {

// Every live component of `target` while it stays active and both colliders stay alive. Index
// loop: hooks may add components.
template <class F>
void DeliverTo(Entity* target, const Ref<Collider>& self, const Ref<Collider>& other, F&& call) {
    if (!target) return;
    Ref<Entity> t(target);
    for (size_t i = 0;; ++i) {
        // Looked up again on every pass, since the hook just called may have destroyed the entity
        // or switched it off.
        Entity* e = t.get();
        if (!e || !e->activeInHierarchy() || !self || !other) return;
        if (i >= e->components().size()) return;
        Component* c = e->components()[i].get();
        if (c->IsAlive()) call(*c);
    }
}

// The collider's entity, then its body's entity when that is another one.
template <class F>
void DeliverToSide(const Ref<Collider>& self, const Ref<Collider>& other, F&& call) {
    Entity* own = self->entity();
    Rigidbody* rb = self->attachedRigidbody();
    Entity* bodyEntity = rb && rb->entity() != own ? rb->entity() : nullptr;
    // The body's entity is looked up and held before the first hook runs, so a hook that
    // re-parents the collider does not change who is told, and one that destroys the entity leaves
    // this reference empty.
    Ref<Entity> second(bodyEntity);
    DeliverTo(own, self, other, call);
    if (self && other) DeliverTo(second.get(), self, other, call);
}

bool IsEnd(EventKind k) {
    return k == EventKind::ContactEnd || k == EventKind::TriggerExit;
}
EventKind BeginOf(EventKind k) {
    return k == EventKind::ContactEnd ? EventKind::ContactBegin : EventKind::TriggerEnter;
}

}  // namespace

void PhysicsSystem::DeliverEvents() {
    const std::vector<PhysicsEvent>& ev = physics_.Events();
    if (ev.empty()) return;
    // Works on a copy, so hooks that touch the physics world cannot disturb the list being walked.
    events_.assign(ev.begin(), ev.end());
    skip_.assign(events_.size(), 0);
    // An end and a start of the same two components in one step come from a re-creation.
    for (size_t i = 0; i < events_.size(); ++i) {
        const PhysicsEvent& end = events_[i];
        if (!IsEnd(end.kind)) continue;
        for (size_t j = 0; j < events_.size(); ++j) {
            const PhysicsEvent& begin = events_[j];
            // A start already paired is passed over, so each one cancels at most one end.
            if (skip_[j] || begin.kind != BeginOf(end.kind)) continue;
            // Both orders are tried because a and b are ordered by collider id, and a re-created
            // collider gets a new id: an end for (A, B) may return as a start for (B, A). User
            // data stays the same across the re-creation.
            if ((begin.userDataA == end.userDataA && begin.userDataB == end.userDataB) ||
                (begin.userDataA == end.userDataB && begin.userDataB == end.userDataA)) {
                skip_[i] = skip_[j] = 1;
                break;
            }
        }
    }

    for (size_t i = 0; i < events_.size(); ++i) {
        if (skip_[i]) continue;
        const PhysicsEvent& e = events_[i];
        // Resolved just before delivery, so a collider destroyed by the hooks of an earlier event
        // drops the remaining events that name it.
        const Ref<Collider> a(HandleTarget(e.userDataA)), b(HandleTarget(e.userDataB));
        if (!a || !b) continue;
        switch (e.kind) {
            case EventKind::ContactBegin:
            case EventKind::ContactEnd: {
                const bool start = e.kind == EventKind::ContactBegin;
                auto info = [&](Collider* self, Collider* other, float sign) {
                    ContactInfo ci;
                    ci.collider = other;
                    ci.entity = other->entity();
                    ci.rigidbody = other->attachedRigidbody();
                    ci.thisCollider = self;
                    ci.pointCount = e.pointCount;
                    for (int k = 0; k < e.pointCount; ++k)
                        ci.points[k] = {e.points[k].position, e.points[k].normal * sign};
                    const Rigidbody* mine = self->attachedRigidbody();
                    // Own velocity minus the other's, with zero for a side that has no registered
                    // body. A body falling at (0,-5,0) onto a static floor sees (0,-5,0), and the
                    // floor sees (0,5,0).
                    ci.relativeVelocity =
                        (mine && mine->system_ ? mine->preStepVelocity_ : Vec3(0.0f)) -
                        (ci.rigidbody && ci.rigidbody->system_ ? ci.rigidbody->preStepVelocity_
                                                               : Vec3(0.0f));
                    return ci;
                };
                // The world's normals point from b towards a.
                const ContactInfo forA = info(a.get(), b.get(), 1.0f);
                DeliverToSide(a, b, [&](Component& c) {
                    if (start)
                        c.OnContactStart(forA);
                    else
                        c.OnContactEnd(forA);
                });
                if (!a || !b) break;
                // Built only now, after the hooks of a's side, so it reads the bodies as those
                // hooks left them. The sign turns the normals round, so each side gets normals
                // pointing towards itself.
                const ContactInfo forB = info(b.get(), a.get(), -1.0f);
                DeliverToSide(b, a, [&](Component& c) {
                    if (start)
                        c.OnContactStart(forB);
                    else
                        c.OnContactEnd(forB);
                });
                break;
            }
            case EventKind::TriggerEnter:
            case EventKind::TriggerExit: {
                const bool enter = e.kind == EventKind::TriggerEnter;
                DeliverToSide(a, b, [&](Component& c) {
                    if (enter)
                        c.OnTriggerEntry(*b);
                    else
                        c.OnTriggerExit(*b);
                });
                if (!a || !b) break;
                DeliverToSide(b, a, [&](Component& c) {
                    if (enter)
                        c.OnTriggerEntry(*a);
                    else
                        c.OnTriggerExit(*a);
                });
                break;
            }
        }
    }
}

}  // namespace ih
