#pragma once
// Vector maths on glm. Convention: Y up, forward +Z, right +X; Euler angles in degrees,
// applied Z, then X, then Y, and read back in 0..360.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ih {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};

Quat EulerToQuat(const Vec3& degrees);
Vec3 QuatToEuler(const Quat& q);  // each angle in [0, 360)
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
float Repeat360(float degrees);       // into [0, 360)
float DeltaAngle(float from, float to);  // shortest signed difference, in (-180, 180]
bool IsFinite(const Vec3& v);
bool IsFinite(const Quat& q);

}  // namespace ih
