#include "engine/render/model_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"

namespace ih {

void ModelRenderer::Flash(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return;
    flashStart_ = world().time().time;
    flashLength_ = seconds;
}

float ModelRenderer::FlashAmount() const {
    if (flashLength_ <= 0) return 0;
    const float t = float(world().time().time - flashStart_);
    return t < 0 || t >= flashLength_ ? 0.f : 1 - t / flashLength_;
}

std::string_view ModelRenderer::PoseState(float& stateTime) {
    Animator* a = animator.get();
    if (!a) a = entity()->GetComponent<Animator>();
    if (a && a->IsAlive() && a->enabled()) {
        const AnimatorStateInfo s = a->CurrentState();
        if (!s.name.empty()) {
            stateTime = s.normalizedTime * s.length;
            return s.name;
        }
    }
    stateTime = float(world().time().time);
    return state;
}

Color ModelRenderer::DrawTint() const {
    if (!wrecked_) return tint;
    return {tint.r * 0.2f, tint.g * 0.18f, tint.b * 0.16f, tint.a};
}

glm::mat4 ModelRenderer::Placement() const {
    return glm::translate(glm::mat4(1), offset) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1), scale);
}

float ModelRenderer::Travel(const Vec3& position) {
    if (seen_) {
        const Vec3 d = position - lastPosition_;
        const float step = std::hypot(d.x, d.z);
        if (std::isfinite(step) && step < 50) travelled_ += step;  // a teleport does not spin wheels
    }
    seen_ = true;
    lastPosition_ = position;
    return travelled_;
}

}  // namespace ih
