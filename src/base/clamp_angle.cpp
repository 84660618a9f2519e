/*
 * Limits an angle in degrees, trying one full turn before settling for a limit.
 */
#include "base/clamp_angle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace ironhawk {

namespace {

bool Outside(float a, float min, float max) { return a < min || a > max; }

float NearerLimit(float a, float min, float max) {
    return std::fabs(ih::DeltaAngle(a, min)) < std::fabs(ih::DeltaAngle(a, max)) ? min : max;
}

}  // namespace

float ClampAngle(float angle, float min, float max) {
    if (min < 0 && max > 0 && Outside(angle, min, max)) {
        // With limits -30..30, 350 becomes -10 and passes; 200 becomes -160 and goes to -30.
        angle -= 360;
        if (Outside(angle, min, max)) return NearerLimit(angle, min, max);
    } else if (min > 0 && Outside(angle, min, max)) {
        angle += 360;
        if (Outside(angle, min, max)) return NearerLimit(angle, min, max);
    }
    // A min of 0 skips both branches: 350 in 0..90 gives 90.
    return std::min(std::max(angle, min), max);  // defined also for limits set the wrong way round
}

}  // namespace ironhawk
