#include "engine/anim/animation_system.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace ih {

void AnimationSystem::OnAnimation() {
    const float dt = world().time().deltaTime;
    // No user code runs in Advance, so the list cannot change under the loop.
    for (Animator* a : animators_) a->Advance(dt);
}

void AnimationSystem::Add(Animator* a) {
    if (a->passIndex_ >= 0) return;
    a->passIndex_ = int(animators_.size());
    animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
    const int i = a->passIndex_;
    if (i < 0 || size_t(i) >= animators_.size() || animators_[size_t(i)] != a) return;
    animators_[size_t(i)] = animators_.back();
    animators_[size_t(i)]->passIndex_ = i;
    animators_.pop_back();
    a->passIndex_ = -1;
}

AnimationSystem& InstallAnimation(World& w) {
    if (auto* s = w.GetSystem<AnimationSystem>()) return *s;
    auto* s = w.AddSystem<AnimationSystem>();
    for (Animator* a : w.FindObjectsOfType<Animator>(true))
        if (a->wantsPass_) s->Add(a);
    return *s;
}

}  // namespace ih
