// Casts and overlaps: our own walk of the broadphase trees, exact shape tests at the leaves.
// The ray walk goes near child first and shrinks the ray to the nearest hit so far, so it stops
// looking once nothing closer can exist (Bullet's rayTest tests every box along the whole ray).
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/shape_tests.h"

namespace ih {

using phys::Sane;
using phys::ToBt;
using phys::ToGlm;

namespace {

// Traversal stack on the C stack; spills to the heap only for a very deep tree.
template <class T, int N>
struct SmallStack {
    T inline_[N];
    std::vector<T> heap;
    // Points into the object itself until the first spill, so a copied SmallStack would use the
    // original's buffer. Do not copy it.
    T* data = inline_;
    int cap = N;
    int size = 0;

    void Push(const T& v) {
        if (size == cap) Grow();
        data[size++] = v;
    }
    // Does not check for an empty stack; the walks test size before each call.
    T Pop() { return data[--size]; }
    // The first spill copies the inline items to the heap and doubles the room, 64 to 128 for the
    // stacks used here. data is set again each time because resize may move the storage.
    void Grow() {
        if (data == inline_) {
            heap.assign(inline_, inline_ + size);
            heap.resize(static_cast<size_t>(cap) * 2);
        } else {
            heap.resize(heap.size() * 2);
        }
        data = heap.data();
        cap = static_cast<int>(heap.size());
    }
};

const btCollisionObject* LeafObject(const btDbvtNode* leaf) {
    return static_cast<const btCollisionObject*>(
        static_cast<const btDbvtProxy*>(leaf->data)->m_clientObject);
}

// The layer picks one bit of the mask, so layer 3 passes with a mask of 8. Triggers must also be
// asked for explicitly.
bool Passes(const ColliderSlot& c, const QueryFilter& f) {
    return ((f.layerMask >> c.layer) & 1u) && (f.includeTriggers || !c.trigger);
}

// dir has unit length, so best and all hit distances are in world units. normal means something
// only once hit is no longer kNoSlot.
struct Ray {
    btVector3 origin, dir, inv;
    float best;  // distance of the nearest hit so far (or the max distance)
    uint32_t hit = kNoSlot;
    btVector3 normal;
    QueryFilter filter;
};

// Entry distance of the ray into a tree volume, clipped to [0, best].
inline bool EnterVolume(const btDbvtVolume& v, const Ray& r, float& tEnter) {
    const btVector3& mn = v.Mins();
    const btVector3& mx = v.Maxs();
    // Distances at which the ray crosses the two x planes. The min and max put them in order when
    // the ray runs in the negative direction. Intersecting the three axis intervals leaves the
    // stretch inside the box.
    float t1 = (mn.x() - r.origin.x()) * r.inv.x(), t2 = (mx.x() - r.origin.x()) * r.inv.x();
    float tmin = std::min(t1, t2), tmax = std::max(t1, t2);
    t1 = (mn.y() - r.origin.y()) * r.inv.y();
    t2 = (mx.y() - r.origin.y()) * r.inv.y();
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
    t1 = (mn.z() - r.origin.z()) * r.inv.z();
    t2 = (mx.z() - r.origin.z()) * r.inv.z();
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
    // An origin inside the box enters at 0, and a box entirely behind the ray is left with tmax
    // below tmin.
    tmin = std::max(tmin, 0.0f);
    // Drops volumes beyond the nearest hit. A box at 2..4 is entered at 2, but with best at 1.5
    // the range is empty and the subtree is skipped.
    tmax = std::min(tmax, r.best);
    tEnter = tmin;
    return tmin <= tmax;
}

void RayCollider(const PhysicsWorldImpl& w, uint32_t slot, const btTransform& t, Ray& r) {
    const ColliderSlot& c = w.colliders[slot];
    if (!Passes(c, r.filter)) return;
    // Tests in the collider's own space, where the shape is centred at the origin. The transform
    // only rotates and moves, so the hit distance holds in the world too.
    btVector3 o = t.invXform(r.origin);
    btVector3 d = r.dir * t.getBasis();  // basisᵀ · dir
    float hit;
    btVector3 n;
    bool ok = false;
    switch (c.shape) {
        case ShapeType::Box:
            ok = phys::RayBox(o, d, c.halfExtents, r.best, hit, n);
            break;
        case ShapeType::Sphere:
            ok = phys::RaySphere(o, d, c.radius, r.best, hit, n);
            break;
        case ShapeType::Capsule:
            ok = phys::RayCapsule(o, d, c.radius, c.halfHeight, r.best, hit, n);
            break;
    }
    // The second condition accepts a first hit at exactly the maximum distance. After that only a
    // strictly closer one replaces it, so on a tie the earlier hit stays.
    if (ok && (hit < r.best || r.hit == kNoSlot)) {
        r.best = hit;
        r.hit = slot;
        r.normal = t.getBasis() * n;
    }
}

// A body is tested solid by solid and not through its Bullet shape, which gives the collider slot
// directly and lets the filter apply to each one.
void RayObject(const PhysicsWorldImpl& w, const btCollisionObject* obj, Ray& r) {
    int ui = obj->getUserIndex();
    if (ui >= 0) {
        RayCollider(w, static_cast<uint32_t>(ui), obj->getWorldTransform(), r);
        return;
    }
    const BodySlot& b = w.bodies[static_cast<uint32_t>(-ui - 1)];
    const btTransform& bt = b.rb->getWorldTransform();
    for (uint32_t slot : b.solids) RayCollider(w, slot, bt * w.colliders[slot].local, r);
}

// Starts from whatever best already is and lowers it in r, so a walk over a second tree profits
// from hits in the first.
void RayTree(const PhysicsWorldImpl& w, const btDbvtNode* root, Ray& r) {
    struct Entry {
        const btDbvtNode* node;
        float t;
    };
    float t0, t1;
    if (!root || !EnterVolume(root->volume, r, t0)) return;
    SmallStack<Entry, 64> stack;
    stack.Push({root, t0});
    while (stack.size > 0) {
        Entry e = stack.Pop();
        // best may have shrunk since this entry was pushed, so its distance is checked again
        // before any work is done.
        if (e.t > r.best) continue;
        const btDbvtNode* node = e.node;
        if (node->isleaf()) {
            RayObject(w, LeafObject(node), r);
            continue;
        }
        const btDbvtNode* a = node->childs[0];
        const btDbvtNode* b = node->childs[1];
        bool ha = EnterVolume(a->volume, r, t0);
        bool hb = EnterVolume(b->volume, r, t1);
        // The farther child is pushed first so that the nearer is popped first; a hit there can
        // then rule out the farther one.
        if (ha && hb) {
            if (t0 <= t1) {
                stack.Push({b, t1});
                stack.Push({a, t0});
            } else {
                stack.Push({a, t0});
                stack.Push({b, t1});
            }
        } else if (ha) {
            stack.Push({a, t0});
        } else if (hb) {
            stack.Push({b, t1});
        }
    }
}

// The results go through the out pointer, which is why the walk can append to them while taking
// the query by const reference.
struct Overlap {
    btVector3 centre;
    float radius;
    QueryFilter filter;
    std::vector<ColliderId>* out;
};

void OverlapCollider(const PhysicsWorldImpl& w, uint32_t slot, const btTransform& t,
                     const Overlap& q) {
    const ColliderSlot& c = w.colliders[slot];
    if (!Passes(c, q.filter)) return;
    // Only the centre needs moving into the collider's space; the radius is unaffected by a
    // rotation and a shift.
    btVector3 p = t.invXform(q.centre);
    bool touch = false;
    switch (c.shape) {
        case ShapeType::Box:
            touch = phys::SphereTouchesBox(p, q.radius, c.halfExtents);
            break;
        case ShapeType::Sphere:
            touch = phys::SphereTouchesSphere(p, q.radius, c.radius);
            break;
        case ShapeType::Capsule:
            touch = phys::SphereTouchesCapsule(p, q.radius, c.radius, c.halfHeight);
            break;
    }
    if (touch) q.out->push_back(w.IdOf(slot));
}

// Narrows down with the box around the sphere, then leaves the decision to OverlapCollider. A
// collider near a corner of that box can pass here and still fail the exact test.
void OverlapTree(const PhysicsWorldImpl& w, const btDbvtNode* root, const btDbvtVolume& box,
                 const Overlap& q) {
    if (!root) return;
    SmallStack<const btDbvtNode*, 64> stack;
    stack.Push(root);
    while (stack.size > 0) {
        const btDbvtNode* node = stack.Pop();
        if (!Intersect(node->volume, box)) continue;
        if (node->isinternal()) {
            stack.Push(node->childs[0]);
            stack.Push(node->childs[1]);
            continue;
        }
        const btCollisionObject* obj = LeafObject(node);
        int ui = obj->getUserIndex();
        if (ui >= 0) {
            OverlapCollider(w, static_cast<uint32_t>(ui), obj->getWorldTransform(), q);
        } else {
            // Negative index: a body, whose solids are each placed by the body's transform and
            // tested separately.
            const BodySlot& b = w.bodies[static_cast<uint32_t>(-ui - 1)];
            const btTransform& bt = b.rb->getWorldTransform();
            for (uint32_t slot : b.solids)
                OverlapCollider(w, slot, bt * w.colliders[slot].local, q);
        }
    }
}

}  // namespace

// Wakes the non-kinematic bodies whose broadphase boxes touch the given bounds. Called when a
// static collider appears, disappears or moves, since a sleeping body would not notice.
void PhysicsWorldImpl::WakeBodiesIn(const btVector3& aabbMin, const btVector3& aabbMax) {
    // Bullet keeps contacts across a gap up to this threshold, so a body resting just outside the
    // exact bounds has to be reached as well.
    btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                     gContactBreakingThreshold);
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin - margin, aabbMax + margin);
    // The broadphase has one tree for moving proxies and one for settled ones. A body at rest may
    // be in either, so both are walked.
    for (const btDbvt& tree : broadphase.m_sets) {
        if (!tree.m_root) continue;
        SmallStack<const btDbvtNode*, 64> stack;
        stack.Push(tree.m_root);
        while (stack.size > 0) {
            const btDbvtNode* node = stack.Pop();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                stack.Push(node->childs[0]);
                stack.Push(node->childs[1]);
                continue;
            }
            int ui = LeafObject(node)->getUserIndex();
            // Statics and triggers have their own objects with an index of zero or more, and there
            // is nothing to wake in them.
            if (ui >= 0) continue;
            BodySlot& b = bodies[static_cast<uint32_t>(-ui - 1)];
            // The true forces activation past Bullet's own static and kinematic test, so kinematic
            // bodies have to be left out here.
            if (!b.kinematic) b.rb->activate(true);
        }
    }
}

// Finds the nearest collider that passes the filter. The direction need not have unit length, and
// hit.distance is in world units regardless.
std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, QueryFilter filter) const {
    float len = glm::length(direction);
    if (!Sane(origin) || !Sane(direction) || !(len > 1e-12f) ||
        !(maxDistance >= 0.0f)) {  // NaN fails the last test, INFINITY passes
        log::Warning("physics: Raycast ignored: bad origin, direction or distance");
        return std::nullopt;
    }
    const PhysicsWorldImpl& w = *impl_;
    Ray r;
    r.origin = ToBt(origin);
    r.dir = ToBt(direction / len);
    for (int i = 0; i < 3; ++i) {
        // A zero component would make 0·inf = NaN in the slab test; a tiny one cannot.
        float d = r.dir[i];
        // Only the reciprocal uses the nudged value; r.dir keeps the true component, so the exact
        // shape tests are not affected. A component of 0 gives a reciprocal of about 1e20.
        if (std::fabs(d) < 1e-20f) d = d < 0.0f ? -1e-20f : 1e-20f;
        r.inv[i] = 1.0f / d;
    }
    // Doubles as the distance limit: anything beyond it is pruned just like something behind a
    // nearer hit.
    r.best = maxDistance;
    r.filter = filter;
    // best carries over from one tree to the next, so the result is the nearest hit of both.
    for (const btDbvt& tree : w.broadphase.m_sets) RayTree(w, tree.m_root, r);
    if (r.hit == kNoSlot) return std::nullopt;
    RayHit hit;
    hit.collider = w.IdOf(r.hit);
    hit.distance = r.best;
    hit.point = ToGlm(r.origin + r.dir * r.best);
    hit.normal = ToGlm(r.normal.normalized());
    return hit;
}

// A Raycast limited to the length of the segment, so hit.distance counts from the from point.
std::optional<RayHit> PhysicsWorld::Linecast(glm::vec3 from, glm::vec3 to,
                                             QueryFilter filter) const {
    if (!Sane(from) || !Sane(to)) {
        log::Warning("physics: Linecast ignored: non-finite end points");
        return std::nullopt;
    }
    glm::vec3 d = to - from;
    float len = glm::length(d);
    // End points closer than this give no usable direction. That counts as a miss and is not
    // logged.
    if (len < 1e-6f) return std::nullopt;
    return Raycast(from, d / len, len, filter);
}

int PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius, std::vector<ColliderId>& out,
                                QueryFilter filter) const {
    // Cleared before the checks, so a rejected call does not leave the caller with old results.
    out.clear();
    if (!Sane(centre) || !Sane(radius) || radius < 0.0f) {
        log::Warning("physics: OverlapSphere ignored: bad centre or radius");
        return 0;
    }
    const PhysicsWorldImpl& w = *impl_;
    Overlap q{ToBt(centre), radius, filter, &out};
    // The box spans centre ± radius: centre (1, 2, 3) with radius 0.5 gives (0.5, 1.5, 2.5) to
    // (1.5, 2.5, 3.5). A radius of 0 is allowed and tests a single point.
    btDbvtVolume box = btDbvtVolume::FromCR(q.centre, radius);
    for (const btDbvt& tree : w.broadphase.m_sets) OverlapTree(w, tree.m_root, box, q);
    // The ids in out are in tree-walk order, not sorted by distance or slot.
    return static_cast<int>(out.size());
}

}  // namespace ih
