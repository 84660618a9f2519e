#pragma once
// glm <-> Bullet conversions and the input checks every public call goes through.
#include <LinearMath/btTransform.h>

#include <cmath>

#include "engine/physics/physics_types.h"

namespace ih::phys {

// Anything larger is a bug upstream; it would overflow Bullet's AABBs long before it meant
// anything.
inline constexpr float kMaxMagnitude = 1e9f;

inline bool Sane(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxMagnitude;
}
inline bool Sane(glm::vec3 v) {
    return Sane(v.x) && Sane(v.y) && Sane(v.z);
}
inline bool Sane(glm::quat q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-8f;
}
inline bool Sane(const Pose& p) {
    return Sane(p.position) && Sane(p.rotation);
}

inline btVector3 ToBt(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(glm::quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w).normalized();
}
inline glm::quat ToGlm(const btQuaternion& q) {
    glm::quat r;
    r.x = q.x();
    r.y = q.y();
    r.z = q.z();
    r.w = q.w();
    return r;
}
inline btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
inline Pose ToPose(const btTransform& t) {
    return Pose{ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
}

}  // namespace ih::phys
