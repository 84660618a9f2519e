/*
 * Answers entity-level queries by running them in the world's physics and turning the collider
 * handles that come back into components. Each query flushes the system first and finds nothing if
 * the world has none. Ray and line casts also go into the system's cast log, hit or miss, unless a
 * miss came from unusable input.
 */
#include "engine/physics/scene_queries.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace ih {

namespace {

PhysicsSystem* Ready(World& w) {
    PhysicsSystem* s = PhysicsSystem::Of(w);
    if (s) s->Flush();
    return s;
}

QueryFilter Filter(uint32_t layerMask, QueryTriggers triggers) {
    return QueryFilter{layerMask, triggers == QueryTriggers::Collide};
}

// A handle that no longer maps to a component counts as a miss, so a returned hit has a non-null
// collider. Its rigidbody may still be null.
std::optional<RaycastHit> ToHit(PhysicsSystem& s, const std::optional<RayHit>& h) {
    if (!h) return std::nullopt;
    Collider* c = s.ColliderOf(h->collider);
    if (!c) return std::nullopt;
    RaycastHit r;
    r.collider = c;
    r.entity = c->entity();
    r.rigidbody = c->attachedRigidbody();
    r.point = h->point;
    r.normal = h->normal;
    r.distance = h->distance;
    return r;
}

}  // namespace

void RecordCast(PhysicsSystem& s, const Vec3& from, const Vec3& to, bool hit) {
    s.casts_.Record(from, to, hit);
}

std::optional<RaycastHit> Raycast(World& w, const Vec3& origin, const Vec3& direction,
                                  float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    PhysicsSystem* s = Ready(w);
    if (!s) return std::nullopt;
    auto hit = ToHit(
        *s, s->physics().Raycast(origin, direction, maxDistance, Filter(layerMask, triggers)));
    if (hit) {
        RecordCast(*s, origin, hit->point, true);
    } else {
        // Casts the backend refused (bad values) are not kept: nothing sensible to draw.
        const float len = glm::length(direction);
        // The length test guards the division below, and a NaN maxDistance fails its comparison.
        // The direction need not be unit length: (0,0,2) with maxDistance 10 is scaled by 10/2 = 5
        // and drawn to origin + (0,0,10), if the cap is not lower. The cap keeps an infinite ray's
        // end point finite.
        if (IsFinite(origin) && std::isfinite(len) && len > 1e-12f && maxDistance >= 0.0f)
            RecordCast(
                *s, origin,
                origin + direction * (std::min(maxDistance, CastLog::kUnboundedLength) / len),
                false);
    }
    return hit;
}

std::optional<RaycastHit> Linecast(World& w, const Vec3& from, const Vec3& to, uint32_t layerMask,
                                   QueryTriggers triggers) {
    PhysicsSystem* s = Ready(w);
    if (!s) return std::nullopt;
    auto hit = ToHit(*s, s->physics().Linecast(from, to, Filter(layerMask, triggers)));
    if (hit)
        RecordCast(*s, from, hit->point, true);
    else if (IsFinite(from) && IsFinite(to))
        RecordCast(*s, from, to, false);
    return hit;
}

int OverlapSphere(World& w, const Vec3& centre, float radius, std::vector<Collider*>& out,
                  uint32_t layerMask, QueryTriggers triggers) {
    // Cleared before the system is looked up, so a world without physics does not leave old
    // results in out.
    out.clear();
    PhysicsSystem* s = Ready(w);
    if (!s) return 0;
    // Kept per thread so that repeated overlaps reuse its capacity.
    thread_local std::vector<ColliderId> ids;
    s->physics().OverlapSphere(centre, radius, ids, Filter(layerMask, triggers));
    // The backend returns hits in no set order; sorting by handle makes the result repeatable.
    std::sort(ids.begin(), ids.end());
    // Handles without a component are skipped, so the count returned is that of out, not of ids.
    for (ColliderId id : ids)
        if (Collider* c = s->ColliderOf(id)) out.push_back(c);
    return int(out.size());
}

std::vector<Collider*> OverlapSphere(World& w, const Vec3& centre, float radius, uint32_t layerMask,
                                     QueryTriggers triggers) {
    std::vector<Collider*> out;
    OverlapSphere(w, centre, radius, out, layerMask, triggers);
    return out;
}

}  // namespace ih
