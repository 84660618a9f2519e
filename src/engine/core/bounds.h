#pragma once
// An axis-aligned box in world space: the bounds of colliders and renderers.
#include "engine/core/math.h"

namespace ih {

struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size

    static Bounds FromCenterExtents(const Vec3& c, const Vec3& e) { return {c, e}; }
    static Bounds FromCenterSize(const Vec3& c, const Vec3& s) { return {c, s * 0.5f}; }
    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool Contains(const Vec3& p) const {
        const Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vec3 d = glm::abs(o.center - center), r = extents + o.extents;
        return d.x <= r.x && d.y <= r.y && d.z <= r.z;
    }
};

}  // namespace ih
