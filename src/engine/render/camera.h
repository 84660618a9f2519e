#pragma once
// Cameras: a perspective view along the entity's forward (+Z local), Y up, X right. Screen
// points are pixels with the origin at the bottom left, over the screen size of the world's
// Input (1280×720 without one).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ih {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    IH_OBJECT(Camera, Component)
public:
    static void Describe(TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("depth", &Camera::depth)
            .Field("backgroundColor", &Camera::backgroundColor);
    }
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  // cameras draw in increasing depth
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // The enabled camera on the first active entity tagged "MainCamera", or null.
    static Camera* Main(World& w);

    Vec2 pixelSize() const;  // the screen size, at least 1×1
    float aspect() const;

    // A ray from the near plane through the screen point.
    Ray ScreenPointToRay(const Vec2& screenPoint) const;
    // x, y in screen pixels; z the distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The world point at screen (x, y) and distance z in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

private:
    float TanHalfFov() const;
};

}  // namespace ih
