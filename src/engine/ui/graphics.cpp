/*
 * Keeps an image's fill within 0..1 and takes a 3D label's position from its entity.
 */
#include "engine/ui/graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace ih {

// Clamped on reading too, because Describe binds the fillAmount field straight to fill_, past
// SetFillAmount.
float Image::fillAmount() const {
    return std::clamp(fill_, 0.f, 1.f);
}

void Image::SetFillAmount(float v) {
    if (!std::isfinite(v)) {
        log::Error("{}: ignored a non-finite fill amount", DescribeObject(this));
        return;
    }
    fill_ = std::clamp(v, 0.f, 1.f);
}

Vec3 Text3D::position() const {
    return entity()->position();
}

}  // namespace ih
