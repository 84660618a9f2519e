#pragma once
// Cameras that follow the object given to them: `distance` behind it and `height` above,
// looking at a point `lookHeight` above it, closing in on that place at `damping` per second
// (0 snaps). A camera moved by the game (placed where another camera was) glides from there.
// The bike camera keeps the target's heading only; the flight camera also takes its pitch.
//
// Health bar: RefreshHealthBar moves the bar's fill toward the followed object's health
// fraction by 0.2 of the gap, limited to 0..1. The fraction comes from healthSource, which
// the game hands over; with none, or when it has no fraction for the object, nothing
// changes. OnHealthEvent takes the game's health event (a float it ignores) and refreshes.
#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/graphics.h"

namespace ih {

// The health fraction (0..1) of a followed object, or none when it has no health.
using HealthFillSource = std::function<std::optional<float>(Entity& followed)>;

class FollowCamera : public Component {
    IH_OBJECT(FollowCamera, Component)
public:
    static void Describe(TypeBuilder<FollowCamera>& t) {
        t.Field("distance", &FollowCamera::distance)
            .Field("height", &FollowCamera::height)
            .Field("lookHeight", &FollowCamera::lookHeight)
            .Field("damping", &FollowCamera::damping)
            .Field("healthBar", &FollowCamera::healthBar)
            .Op("RefreshHealthBar", &FollowCamera::RefreshHealthBar)
            .Op("OnHealthEvent", &FollowCamera::OnHealthEvent)
            .Op("SnapToTarget", &FollowCamera::SnapToTarget);
    }
    float distance = 6;
    float height = 2.5f;
    float lookHeight = 1;
    float damping = 6;
    Ref<Image> healthBar;
    HealthFillSource healthSource;

    virtual Entity* followed() const = 0;

    void RefreshHealthBar();
    void OnHealthEvent(float) { RefreshHealthBar(); }
    // Jumps to the place behind the target at once.
    void SnapToTarget();
    // Where the camera wants to be, and the point it looks at.
    bool Goal(Vec3& position, Vec3& look) const;

    void OnFrame() override;

protected:
    virtual bool followPitch() const { return false; }
};

// The motorbike's camera.
class BikeCamera : public FollowCamera {
    IH_OBJECT(BikeCamera, FollowCamera)
public:
    static void Describe(TypeBuilder<BikeCamera>& t) {
        t.Field("target", &BikeCamera::target).Op("SetTarget", &BikeCamera::SetTarget);
    }
    Ref<Entity> target;
    void SetTarget(Entity* e) { target = e; }
    Entity* followed() const override { return target.get(); }
};

// The flying camera: behind the target along its own pitch, for flying forms.
class FlightCamera : public FollowCamera {
    IH_OBJECT(FlightCamera, FollowCamera)
public:
    static void Describe(TypeBuilder<FlightCamera>& t) {
        t.Field("Target", &FlightCamera::Target).Op("SetTarget", &FlightCamera::SetTarget);
    }
    Ref<Entity> Target;
    void SetTarget(Entity* e) { Target = e; }
    Entity* followed() const override { return Target.get(); }

protected:
    bool followPitch() const override { return true; }
};

}  // namespace ih
