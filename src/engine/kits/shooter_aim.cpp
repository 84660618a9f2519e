#include "engine/kits/shooter_aim.h"

#include "engine/core/entity.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"

namespace ih {

bool IsUnder(const Entity* e, const Entity* root) {
    if (!root) return false;
    for (; e; e = e->parent())
        if (e == root) return true;
    return false;
}

Entity* RootOf(Entity* e) {
    while (e && e->parent()) e = e->parent();
    return e;
}

Entity* HitObject(const RaycastHit& h) {
    if (h.rigidbody && h.rigidbody->entity()) return h.rigidbody->entity();
    return h.entity;
}

std::optional<RaycastHit> LinecastIgnoring(World& w, const Vec3& from, const Vec3& to,
                                           const Entity* ignore, uint32_t layerMask) {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    if (!(length > 1e-6f) || !IsFinite(from) || !IsFinite(to)) return std::nullopt;
    const Vec3 dir = d / length;
    // A cast that starts inside a collider does not hit it: after one of ours, go on from
    // just inside it. A few of ours in a row is the most a body has.
    Vec3 start = from;
    float travelled = 0;
    for (int i = 0; i < 8; ++i) {
        auto hit = Linecast(w, start, to, layerMask, QueryTriggers::Ignore);
        if (!hit) return std::nullopt;
        if (!IsUnder(hit->entity, ignore)) {
            hit->distance += travelled;
            return hit;
        }
        const float step = hit->distance + 1e-3f;
        travelled += step;
        if (travelled >= length) return std::nullopt;
        start = from + dir * travelled;
    }
    return std::nullopt;
}

}  // namespace ih
