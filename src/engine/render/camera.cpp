/*
 * Picks the main camera and converts between screen pixels and world space. The conversions share
 * one mapping: pixels become -1 to 1 over pixelSize(), are scaled by TanHalfFov() and the aspect,
 * then placed by the entity's position and rotation. Nothing is cached, so a changed field of view
 * or screen size counts from the next call.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace ih {

Camera* Camera::Main(World& w) {
    for (Entity* e : w.entities()) {
        // A tagged entity without an enabled camera does not end the search; the next one is
        // tried.
        if (!e->IsAlive() || !e->activeInHierarchy() || !e->CompareTag("MainCamera")) continue;
        for (auto& c : e->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->IsActiveAndEnabled())
                return cam;
    }
    return nullptr;
}

Vec2 Camera::pixelSize() const {
    const Vec2 s = ScreenSizeOf(world());
    // The floor of 1 keeps the divisions by size and the aspect finite for an empty screen.
    return {std::max(s.x, 1.f), std::max(s.y, 1.f)};
}

float Camera::aspect() const {
    const Vec2 s = pixelSize();
    return s.x / s.y;
}

float Camera::TanHalfFov() const {
    // Nonsense angles from content would make every ray NaN: keep them inside (0, 180).
    const float fov = std::clamp(std::isfinite(fieldOfView) ? fieldOfView : 60.f, 0.01f, 179.f);
    return std::tan(glm::radians(fov) * 0.5f);
}

Ray Camera::ScreenPointToRay(const Vec2& p) const {
    const Vec2 size = pixelSize();
    const Vec2 ndc = p / size * 2.f - 1.f;
    const float t = TanHalfFov();
    // At depth 1: with 90 degrees on 1280×720, the pixel (1280, 360) gives ndc (1, 0) and local
    // (1.78, 0, 1). Multiplying by near then reaches the near plane.
    const Vec3 local(ndc.x * t * aspect(), ndc.y * t, 1);
    const Quat rot = entity()->rotation();
    const float near = std::max(nearClipPlane, 0.f);
    return {entity()->position() + rot * (local * near), glm::normalize(rot * local)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& w) const {
    const Vec3 local = glm::inverse(entity()->rotation()) * (w - entity()->position());
    float z = local.z;
    if (std::abs(z) < 1e-6f) z = z < 0 ? -1e-6f : 1e-6f;  // on the camera plane: far off screen
    const float t = TanHalfFov();
    const Vec2 ndc(local.x / (z * t * aspect()), local.y / (z * t));
    const Vec2 s = (ndc + 1.f) * 0.5f * pixelSize();
    // Returns the unadjusted depth. Behind the camera the division by a negative z mirrors x and
    // y, so callers must check z before using them.
    return {s.x, s.y, local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Vec2 ndc = Vec2(screen) / pixelSize() * 2.f - 1.f;
    const float t = TanHalfFov();
    // Inverse of WorldToScreenPoint: sideways offsets grow with depth, and depth 0 gives the
    // camera position for every pixel.
    const Vec3 local(ndc.x * t * aspect() * screen.z, ndc.y * t * screen.z, screen.z);
    return entity()->position() + entity()->rotation() * local;
}

}  // namespace ih
