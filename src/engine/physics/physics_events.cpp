// Contact and trigger events: the touching collider pairs of this step, read from the
// dispatcher's manifolds, merged with those of the last step. Trigger pairs are manifolds with a
// CF_NO_CONTACT_RESPONSE object, which the solver skips.
#include <algorithm>

#include "engine/physics/physics_world_impl.h"

namespace ih {

namespace {
// The collider behind one side of a manifold; compound children are told apart by the index
// Bullet stores in each contact point.
uint32_t ColliderOf(const PhysicsWorldImpl& w, const btCollisionObject* obj, int childIndex) {
    int ui = obj->getUserIndex();
    // Zero or more is a collider slot. Negative values are bodies: -1 is body slot 0, -3 is body
    // slot 2.
    if (ui >= 0) return static_cast<uint32_t>(ui);
    const BodySlot& b = w.bodies[static_cast<uint32_t>(-ui - 1)];
    if (b.solids.empty()) return kNoSlot;
    // Without a compound there is only one solid, so the child index says nothing and is ignored.
    if (!b.compound) return b.solids[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(b.solids.size())) return kNoSlot;
    return b.solids[static_cast<size_t>(childIndex)];
}

PhysicsEvent MakeEvent(EventKind kind, const PairRecord& p) {
    PhysicsEvent e;
    e.kind = kind;
    e.a = p.a;
    e.b = p.b;
    e.userDataA = p.userDataA;
    e.userDataB = p.userDataB;
    return e;
}

// Orders by kind, then a, then b, so the event order does not depend on the order of Bullet's
// manifolds.
bool EventLess(const PhysicsEvent& x, const PhysicsEvent& y) {
    if (x.kind != y.kind) return x.kind < y.kind;
    if (!(x.a == y.a)) return x.a < y.a;
    return x.b < y.b;
}
}  // namespace

// Compares the pairs touching now with lastPairs: a pair only in the new list begins, one only in
// the old list ends, and one in both gives no event.
void PhysicsWorldImpl::BuildEvents() {
    pairs.clear();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Bullet keeps a manifold while the bounding boxes overlap, even when the shapes
        // themselves do not touch.
        if (m->getNumContacts() == 0) continue;
        const btManifoldPoint& p = m->getContactPoint(0);
        uint32_t s0 = ColliderOf(*this, m->getBody0(), p.m_index0);
        uint32_t s1 = ColliderOf(*this, m->getBody1(), p.m_index1);
        if (s0 == kNoSlot || s1 == kNoSlot || s0 == s1) continue;
        PairRecord r;
        // Lower slot first, so a pair gets the same key whichever way round Bullet reports it.
        r.flip = s1 < s0;
        uint32_t a = r.flip ? s1 : s0, b = r.flip ? s0 : s1;
        bool trigger = colliders[a].trigger || colliders[b].trigger;
        // Top bit for triggers, then slot a, then slot b: a trigger pair of slots 2 and 5 gives
        // 0x8000000200000005. This needs a to stay below 2^31.
        r.key = (uint64_t(trigger) << 63) | (uint64_t(a) << 32) | b;
        // Ids and user data are copied now so that an end event can still name a collider
        // destroyed in the meantime.
        r.a = IdOf(a);
        r.b = IdOf(b);
        r.userDataA = colliders[a].userData;
        r.userDataB = colliders[b].userData;
        r.manifold = m;
        pairs.push_back(r);
    }
    auto byKey = [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; };
    std::sort(pairs.begin(), pairs.end(), byKey);
    // Two colliders can share several manifolds; one record per key survives, and a begin event
    // takes its points from that one. Both this and the merge below rely on the sort.
    pairs.erase(
        std::unique(pairs.begin(), pairs.end(),
                    [](const PairRecord& x, const PairRecord& y) { return x.key == y.key; }),
        pairs.end());

    // Walks both sorted lists together. With keys {3, 7} now and {3, 5} before, 3 is skipped, 5
    // ends and 7 begins.
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < lastPairs.size()) {
        if (j == lastPairs.size() || (i < pairs.size() && pairs[i].key < lastPairs[j].key)) {
            const PairRecord& p = pairs[i++];
            bool trigger = p.key >> 63;
            PhysicsEvent e =
                MakeEvent(trigger ? EventKind::TriggerEnter : EventKind::ContactBegin, p);
            if (!trigger) {
                int n = std::min(p.manifold->getNumContacts(), 4);
                for (int k = 0; k < n; ++k) {
                    const btManifoldPoint& pt = p.manifold->getContactPoint(k);
                    // Halfway between the two surface points, which differ when the shapes overlap
                    // or are slightly apart.
                    btVector3 pos = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                    // Bullet's normal points from its second object towards its first. Negating it
                    // for a flipped pair keeps it pointing from the event's b towards a.
                    btVector3 normal = p.flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                    e.points[static_cast<size_t>(k)] = {phys::ToGlm(pos), phys::ToGlm(normal)};
                }
                e.pointCount = n;
            }
            events.push_back(e);
        } else if (i == pairs.size() || lastPairs[j].key < pairs[i].key) {
            // The manifold pointer in an old record may be dangling by now; MakeEvent reads only
            // the ids and user data.
            const PairRecord& p = lastPairs[j++];
            events.push_back(
                MakeEvent(p.key >> 63 ? EventKind::TriggerExit : EventKind::ContactEnd, p));
        } else {
            ++i;
            ++j;
        }
    }
    std::sort(events.begin(), events.end(), EventLess);
    // This step's pairs become lastPairs. The old list's storage is reused after the clear at the
    // start of the next call.
    std::swap(pairs, lastPairs);
}

}  // namespace ih
