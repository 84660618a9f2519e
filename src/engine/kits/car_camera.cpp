/*
 * Jumps the camera to a given position, ignoring non-finite ones.
 */
#include "engine/kits/car_camera.h"

#include "engine/core/entity.h"

namespace ih {

void CarCamera::MoveTo(const Vec3& position) {
    if (!IsFinite(position)) return;
    entity()->SetPosition(position);
}

}  // namespace ih
