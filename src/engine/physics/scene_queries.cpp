#include "engine/physics/scene_queries.h"

#include <algorithm>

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

std::optional<RaycastHit> Raycast(World& w, const Vec3& origin, const Vec3& direction,
                                  float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    PhysicsSystem* s = Ready(w);
    if (!s) return std::nullopt;
    return ToHit(*s,
                 s->physics().Raycast(origin, direction, maxDistance, Filter(layerMask, triggers)));
}

std::optional<RaycastHit> Linecast(World& w, const Vec3& from, const Vec3& to, uint32_t layerMask,
                                   QueryTriggers triggers) {
    PhysicsSystem* s = Ready(w);
    if (!s) return std::nullopt;
    return ToHit(*s, s->physics().Linecast(from, to, Filter(layerMask, triggers)));
}

int OverlapSphere(World& w, const Vec3& centre, float radius, std::vector<Collider*>& out,
                  uint32_t layerMask, QueryTriggers triggers) {
    out.clear();
    PhysicsSystem* s = Ready(w);
    if (!s) return 0;
    thread_local std::vector<ColliderId> ids;
    s->physics().OverlapSphere(centre, radius, ids, Filter(layerMask, triggers));
    std::sort(ids.begin(), ids.end());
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
