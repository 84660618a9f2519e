#pragma once
// The car-physics kit's camera: a follow camera (behind and above its target, heading only)
// that the game may pick up and put elsewhere at any time (a form switch places it where
// another camera was); it glides back behind its target from wherever it is put.
#include "engine/kits/follow_camera.h"

namespace ih {

class CarCamera : public FollowCamera {
    IH_OBJECT(CarCamera, FollowCamera)
public:
    static void Describe(TypeBuilder<CarCamera>& t) {
        t.Field("target", &CarCamera::target).Op("SetTarget", &CarCamera::SetTarget);
    }
    Ref<Entity> target;
    void SetTarget(Entity* e) { target = e; }
    // Puts the camera at a place now; following resumes from there.
    void MoveTo(const Vec3& position);
    Entity* followed() const override { return target.get(); }
};

}  // namespace ih
