/*
 * Converts between Euler degrees, quaternions and facing directions. The two Euler conversions
 * must agree on one rotation order, and the angle helpers share one wrap into a single turn.
 */
#include "engine/core/math.h"

#include <cmath>

namespace ih {

Quat EulerToQuat(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    // The rightmost factor acts first, so this order gives Z, then X, then Y; QuatToEuler relies
    // on it.
    return qy * qx * qz;
}

float Repeat360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-9 rounds to exactly 360 after the addition above, so it becomes
    // 0.
    if (r >= 360.0f) r = 0;
    return r;
}

float DeltaAngle(float from, float to) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340, then becomes
    // -20.
    float d = Repeat360(to - from);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

Vec3 QuatToEuler(const Quat& q0) {
    // Inverse of qy * qx * qz on the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q0));
    // m[col][row]; row-major element (r,c) is m[c][r].
    const float sx = -m[2][1];
    float x, y, z;
    // Within about 0.8 degrees of straight up or down, y and z turn about nearly the same axis and
    // their atan2 inputs approach zero.
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put everything in y
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Repeat360(glm::degrees(x)), Repeat360(glm::degrees(y)), Repeat360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f || !std::isfinite(len)) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // An up parallel to forward gives no right axis, so another is substituted: world up, or world
    // forward when f is itself near vertical.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace ih
