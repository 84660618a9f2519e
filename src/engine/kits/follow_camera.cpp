/*
 * Works out where a following camera belongs and moves it there, and eases a health bar on
 * request. Goal derives the position and look point from the target's present pose; OnFrame glides
 * toward them and SnapToTarget jumps. Without a target neither moves the camera.
 */
#include "engine/kits/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"

namespace ih {

void FollowCamera::RefreshHealthBar() {
    Image* bar = healthBar.get();
    Entity* t = followed();
    if (!bar || !t || !healthSource) return;
    const std::optional<float> f = healthSource(*t);
    if (!f || !std::isfinite(*f)) return;
    const float now = bar->fillAmount();
    // Each call closes a fifth of the gap: from 1.0 toward 0.5 the first gives 0.9, so catching up
    // takes repeated calls.
    bar->SetFillAmount(std::clamp(now + (*f - now) * 0.2f, 0.0f, 1.0f));
}

bool FollowCamera::Goal(Vec3& position, Vec3& look) const {
    const Entity* t = followed();
    if (!t) return false;
    Vec3 back = t->forward();
    Vec3 up = kUp;
    if (followPitch()) {
        up = t->up();
    } else {
        back.y = 0;
        // A target facing straight up or down has no level heading, and normalizing a zero vector
        // would give NaN.
        if (glm::dot(back, back) < 1e-8f) back = kForward;
        back = glm::normalize(back);
    }
    position = t->position() - back * distance + up * height;
    look = t->position() + up * lookHeight;
    return true;
}

void FollowCamera::SnapToTarget() {
    Vec3 p, look;
    if (!Goal(p, look)) return;
    Entity* e = entity();
    e->SetPosition(p);
    if (glm::length(look - p) > 1e-4f) e->SetRotation(LookRotation(look - p, kUp));
}

void FollowCamera::OnFrame() {
    Vec3 goal, look;
    if (!Goal(goal, look)) return;
    Entity* e = entity();
    const float dt = world().time().deltaTime;
    // The exponential makes the glide independent of frame rate: damping 6 at 1/60 s covers about
    // 9.5% of the gap.
    const float k = damping > 0 ? 1 - std::exp(-damping * dt) : 1;
    const Vec3 p = e->position() + (goal - e->position()) * k;
    e->SetPosition(p);
    // Aims from the eased position, not the goal, so the look point stays centred during the
    // glide.
    if (glm::length(look - p) > 1e-4f) e->SetRotation(LookRotation(look - p, kUp));
}

}  // namespace ih
