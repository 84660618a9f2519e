/*
 * Steers a CarController by writing its input during physics steps. A halt, a reversal in progress
 * and a newly detected jam each end the step before arrival and path following are looked at.
 * NextDestination picks a target, Repath turns it into corners_, and corner_ advances along them
 * as the car gets near. The jam check reads back the car's speed and the input it was last given,
 * so it depends on the controller keeping that input between steps.
 */
#include "engine/kits/car_ai.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/car_controller.h"
#include "engine/nav/nav_system.h"

namespace ih {

namespace {
constexpr int kWanderTries = 8;

// Height is ignored, so a destination above or below the car still counts as reached.
float FlatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}
}  // namespace

void AiCarController::OnStart() {
    car_ = GetComponent<CarController>();
    if (!car_)
        log::Warning("{}: an AI car controller needs a CarController on its object",
                     entity()->Path());
}

CarController* AiCarController::car() const {
    return car_.get();
}

bool AiCarController::DriveTo(const Vec3& point) {
    if (!IsFinite(point)) {
        log::Warning("{}: AI car refused a destination that is not finite", entity()->Path());
        return false;
    }
    destination_ = point;
    Repath();
    return true;
}

void AiCarController::DriveToNextPoint() {
    destination_ = NextDestination();
    Repath();
}

void AiCarController::Halt() {
    halted_ = true;
    if (CarController* c = car()) c->SetInput(0, 0, true);
}

std::optional<Vec3> AiCarController::NextDestination() {
    const int32_t n = int32_t(points.size());
    // Tries each entry at most once, skipping null ones; when none is usable it falls through to
    // wandering. An empty list never reaches the modulo.
    for (int32_t tries = 0; tries < n; ++tries) {
        Entity* p = points[pointIndex_ % n].get();
        pointIndex_ = (pointIndex_ + 1) % n;
        if (p) return p->position();
    }
    const Vec3 here = entity()->position();
    if (NavSystem* nav = NavSystem::Of(world()))
        if (NavMesh* mesh = nav->mesh()) {
            Random& r = world().random();
            const NavRandomFn draw = [&r] { return r.Value01Exclusive(); };
            // The roomiest of a few draws, the first with the clearance asked for.
            std::optional<Vec3> best;
            // Starts below 0, so a first draw with no room is still kept.
            float bestRoom = -1;
            for (int tries = 0; tries < kWanderTries; ++tries) {
                const std::optional<Vec3> p = mesh->RandomPointInRadius(here, wanderRadius, draw);
                if (!p) break;
                const float room =
                    wallClearance > 0 ? mesh->DistanceToWall(*p, wallClearance).value_or(0) : 0;
                if (room > bestRoom) {
                    best = p;
                    bestRoom = room;
                }
                // With wallClearance at 0 the first draw passes at once.
                if (room >= wallClearance) break;
            }
            return best;
        }
    const Vec2 d = world().random().InsideUnitCircle() * wanderRadius;
    return here + Vec3(d.x, 0, d.y);
}

void AiCarController::Repath() {
    corners_.clear();
    corner_ = 0;
    repathLeft_ = repathTime;
    if (!destination_) return;
    const Vec3 here = entity()->position();
    bool found = false;
    if (NavSystem* nav = NavSystem::Of(world()))
        if (NavMesh* mesh = nav->mesh()) found = mesh->FindPath(here, *destination_, corners_);
    // Without a path the destination itself becomes the one corner, so the car heads straight for
    // it.
    if (!found || corners_.empty()) corners_.assign(1, *destination_);
    // The first corner is where the car stands.
    if (corners_.size() > 1 && FlatDistance(corners_[0], here) < cornerDistance) corner_ = 1;
}

void AiCarController::OnPhysicsStep() {
    CarController* c = car();
    if (!c || !c->acceptsControl) return;
    if (halted_) {
        c->SetInput(0, 0, true);
        return;
    }
    const float dt = world().time().deltaTime;
    // Stuck against something: back up steering the other way, then look for the way again.
    if (reverseLeft_ > 0) {
        reverseLeft_ -= dt;
        c->SetInput(-0.6f, -lastSteer_, false);
        if (reverseLeft_ <= 0) Repath();
        return;
    }
    // Uses the input left from the previous step; backing up has negative throttle and so does not
    // count as stuck.
    stuckFor_ = c->input().throttle > 0 && std::abs(c->speed()) < 0.5f ? stuckFor_ + dt : 0;
    if (stuckFor_ > 1.5f) {
        stuckFor_ = 0;
        reverseLeft_ = 1;
        return;
    }
    const Entity* e = entity();
    const Vec3 here = e->position();
    if (destination_ && FlatDistance(here, *destination_) < arriveDistance) {
        ++arrivals_;
        // Cleared before the callbacks run, so a handler that calls DriveTo sets a new
        // destination, which the check below then keeps.
        destination_.reset();
        onArrived.Invoke();
    }
    if (!destination_) DriveToNextPoint();
    if (!destination_) {
        c->SetInput(0, 0, true);
        return;
    }
    repathLeft_ -= dt;
    if (repathLeft_ <= 0) Repath();
    while (corner_ + 1 < corners_.size() && FlatDistance(here, corners_[corner_]) < cornerDistance)
        ++corner_;
    const Vec3 aim = corners_.empty() ? *destination_ : corners_[corner_];

    Vec3 fwd = e->forward();
    Vec3 to = aim - here;
    fwd.y = to.y = 0;
    // There is no ground direction to normalize here; the previous input stays in force.
    if (glm::dot(fwd, fwd) < 1e-6f || glm::dot(to, to) < 1e-6f) return;
    fwd = glm::normalize(fwd);
    to = glm::normalize(to);
    // Signed angle from heading to target; right positive.
    const float angle = glm::degrees(std::atan2(fwd.z * to.x - fwd.x * to.z, glm::dot(fwd, to)));
    // Full lock from 35 degrees. Heading +z with the target towards +x gives atan2(1, 0), 90
    // degrees: steer clamps to 1, and the default throttle drops to 0.8 * 0.35 = 0.28 before the
    // distance easing.
    float steer = std::clamp(angle / 35.0f, -1.0f, 1.0f);
    // Behind the car the angle's sign flips at each swing across 180°, and the drive takes the
    // input a step late: keep turning the way it turns, or it dithers and drives on away.
    if (std::abs(angle) > 150 && lastSteer_ != 0) steer = std::copysign(1.0f, lastSteer_);
    float throttle = cruiseThrottle * (std::abs(angle) > 60 ? 0.35f : 1.0f);
    const float left = FlatDistance(here, *destination_);
    // With arriveDistance 4, easing starts 12 m out and halves the throttle at 6 m; the 0.35 floor
    // keeps some throttle on until arrival.
    throttle *= std::clamp(left / (3 * std::max(arriveDistance, 0.1f)), 0.35f, 1.0f);
    lastSteer_ = steer;
    c->SetInput(throttle, steer, false);
}

}  // namespace ih
