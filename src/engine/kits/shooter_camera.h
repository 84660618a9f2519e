#pragma once
// The shooter kit's camera: over the shoulder of its target, turned by the right stick
// ("H1", "V1": lookSpeed degrees per second at full tilt; pitch kept in minPitch..maxPitch).
// It looks along its own forward, so the screen's centre is what guns aim at. It closes in on
// its place at `damping` per second (a camera put elsewhere glides back) and comes in front
// of walls between it and the target at once.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/kits/joystick_axes.h"

namespace ih {

class ShooterCamera : public Component {
    IH_OBJECT(ShooterCamera, Component)
public:
    static void Describe(TypeBuilder<ShooterCamera>& t) {
        t.Field("target", &ShooterCamera::target)
            .Field("distance", &ShooterCamera::distance)
            .Field("pivotHeight", &ShooterCamera::pivotHeight)
            .Field("shoulder", &ShooterCamera::shoulder)
            .Field("lookSpeed", &ShooterCamera::lookSpeed)
            .Field("minPitch", &ShooterCamera::minPitch)
            .Field("maxPitch", &ShooterCamera::maxPitch)
            .Field("damping", &ShooterCamera::damping)
            .Field("lookHorizontalAxis", &ShooterCamera::lookHorizontalAxis)
            .Field("lookVerticalAxis", &ShooterCamera::lookVerticalAxis)
            .Op("SetTarget", &ShooterCamera::SetTarget)
            .Op("SnapToTarget", &ShooterCamera::SnapToTarget);
    }
    Ref<Entity> target;
    float distance = 4;
    float pivotHeight = 1.6f;
    float shoulder = 0.6f;  // to the right of the pivot
    float lookSpeed = 120;
    float minPitch = -30, maxPitch = 60;
    float damping = 12;
    std::string lookHorizontalAxis = "H1", lookVerticalAxis = "V1";  // read at start

    void SetTarget(Entity* e);
    void SnapToTarget();
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    void SetView(float yawDegrees, float pitchDegrees);

    void OnStart() override;
    void OnFrame() override;

private:
    bool Goal(Vec3& position, Vec3& forward, bool& blocked) const;
    float yaw_ = 0, pitch_ = 10;
    bool aimed_ = false;  // yaw taken from the target
    Name hName_ = joystick::kH1, vName_ = joystick::kV1;
};

}  // namespace ih
