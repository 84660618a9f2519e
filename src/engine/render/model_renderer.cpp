/*
 * Answers, for one renderer, what the drawing code asks each frame: the pose state, tint, flash
 * strength, placement and distance travelled. Flash and tint are worked out when asked, from
 * stored times and flags, while Travel adds to its own total on each call. PoseState tries the
 * Animator, then the legacy clips, then the fixed state, and writes the time that belongs to the
 * source it chose.
 */
#include "engine/render/model_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/legacy_animation.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"

namespace ih {

void ModelRenderer::Flash(float seconds) {
    // A length that is not finite or not positive is ignored and leaves a flash already running as
    // it is.
    if (!std::isfinite(seconds) || seconds <= 0) return;
    flashStart_ = world().time().time;
    flashLength_ = seconds;
}

float ModelRenderer::FlashAmount() const {
    if (flashLength_ <= 0) return 0;
    const float t = float(world().time().time - flashStart_);
    // Falls in a straight line: 0.05 s into a flash of 0.15 s gives about 0.67. A clock set back
    // before the start gives 0, not more than 1.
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
    if (const auto* legacy = entity()->GetComponent<LegacyAnimation>(); legacy && legacy->IsAlive() && legacy->enabled()) {
        const LegacyClip* best = nullptr;
        float weight = 0;
        // Starting from weight 0 with a strict comparison, a clip of no weight is not chosen, and
        // of equal weights the earlier in the list wins.
        for (const LegacyClip& c : legacy->clips)
            if (legacy->IsPlaying(c.name) && legacy->Weight(c.name) > weight) best = &c, weight = legacy->Weight(c.name);
        if (best) {
            stateTime = legacy->ClipTime(best->name);
            std::string_view word = best->name;
            if (const size_t cut = word.rfind('_'); cut != std::string_view::npos) word = word.substr(cut + 1);
            auto is = [&](std::string_view w) {
                return word.size() == w.size() && std::equal(word.begin(), word.end(), w.begin(), [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) == b;
                       });
            };
            // Both words become the one name RootMotion tests for; other words pass on unchanged.
            return is("death") || is("die") ? std::string_view("Dead") : word;  // a view into the clip list
        }
    }
    stateTime = float(world().time().time);
    return state;
}

Color ModelRenderer::DrawTint() const {
    Color c = tint;
    if (const Renderer* r = tintFrom.get(); r && r->IsAlive()) {
        const Color p = r->DrawColor();
        c = {c.r * p.r, c.g * p.g, c.b * p.b, c.a};
    }
    if (!wrecked_) return c;
    return {c.r * 0.2f, c.g * 0.18f, c.b * 0.16f, c.a};
}

glm::mat4 ModelRenderer::Placement() const {
    return glm::translate(glm::mat4(1), offset) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1), scale);
}

float ModelRenderer::Travel(const Vec3& position) {
    if (seen_) {
        const Vec3 d = position - lastPosition_;
        const float step = std::hypot(d.x, d.z);
        // Only x and z count, so rising or falling does not roll wheels. A refused step still
        // moves lastPosition_, so the next one is measured from the new place.
        if (std::isfinite(step) && step < 50) travelled_ += step;  // a teleport does not spin wheels
    }
    seen_ = true;
    lastPosition_ = position;
    return travelled_;
}

}  // namespace ih
