/*
 * Keeps yaw and pitch as the view state and works out the camera's pose from them. While aimed_ is
 * false, OnFrame and SnapToTarget first take the yaw from the target; a SetView made earlier is
 * kept instead. Both then ask Goal for the pose, which SnapToTarget applies at once and OnFrame
 * eases into. SetTarget clears aimed_, so the view lines up behind the new target.
 */
#include "engine/kits/shooter_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_aim.h"

namespace ih {

void ShooterCamera::SetTarget(Entity* e) {
    target = e;
    aimed_ = false;
}

void ShooterCamera::SetView(float yawDegrees, float pitchDegrees) {
    if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
    yaw_ = Repeat360(yawDegrees);
    pitch_ = std::clamp(pitchDegrees, minPitch, maxPitch);
    aimed_ = true;
}

void ShooterCamera::OnStart() {
    hName_ = Name::Of(lookHorizontalAxis);
    vName_ = Name::Of(lookVerticalAxis);
}

bool ShooterCamera::Goal(Vec3& position, Vec3& forward, bool& blocked) const {
    const Entity* t = target.get();
    blocked = false;
    if (!t) return false;
    const Quat view = EulerToQuat({pitch_, yaw_, 0});
    forward = view * kForward;
    const Vec3 pivot = t->position() + Vec3(0, pivotHeight, 0) + (view * kRight) * shoulder;
    position = pivot - forward * distance;
    if (auto hit =
            LinecastIgnoring(target->world(), pivot, position, RootOf(const_cast<Entity*>(t)))) {
        // A hit at 2.5 puts the camera 2.3 behind the pivot; one at 0.15 leaves it the minimum
        // 0.1.
        position = pivot - forward * std::max(0.1f, hit->distance - 0.2f);
        blocked = true;
    }
    return true;
}

void ShooterCamera::SnapToTarget() {
    Vec3 p, f;
    bool blocked;
    if (!target) return;
    if (!aimed_) SetView(target->eulerAngles().y, pitch_);
    if (Goal(p, f, blocked)) entity()->SetPositionAndRotation(p, LookRotation(f));
}

void ShooterCamera::OnFrame() {
    if (!target) return;
    if (!aimed_) SetView(target->eulerAngles().y, pitch_);
    const float dt = world().time().deltaTime;
    const float h = joystick::Axis(world(), hName_), v = joystick::Axis(world(), vName_);
    yaw_ = Repeat360(yaw_ + h * lookSpeed * dt);
    pitch_ = std::clamp(pitch_ - v * lookSpeed * dt, minPitch, maxPitch);
    Vec3 goal, fwd;
    bool blocked;
    if (!Goal(goal, fwd, blocked)) return;
    Entity* e = entity();
    // The exponential keeps the glide even across frame rates: damping 12 at 1/60 s covers about
    // 18% of the gap.
    const float k = blocked || damping <= 0 ? 1 : 1 - std::exp(-damping * dt);
    e->SetPositionAndRotation(e->position() + (goal - e->position()) * k, LookRotation(fwd));
}

}  // namespace ih
