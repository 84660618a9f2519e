#include "engine/anim/animation_system.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace ih {

AnimationSystem::AnimationSystem() : animators_([](Animator*& a) -> int& { return a->passIndex_; }) {}

void AnimationSystem::OnAnimation() {
    const float dt = world().time().deltaTime;
    // No user code runs in Advance, so the list cannot change under the loop.
    for (Animator* a : animators_) a->Advance(dt);
}

void AnimationSystem::Add(Animator* a) {
    animators_.Add(a);
}

void AnimationSystem::Remove(Animator* a) {
    animators_.Remove(a);
}

AnimationSystem& InstallAnimation(World& w) {
    if (auto* s = w.GetSystem<AnimationSystem>()) return *s;
    auto* s = w.AddSystem<AnimationSystem>();
    for (Animator* a : w.FindObjectsOfType<Animator>(true))
        if (a->wantsPass_) s->Add(a);
    return *s;
}

}  // namespace ih
