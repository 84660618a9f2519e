#pragma once
// The frame's animation pass: every enabled animator advances its state machine (see
// animator.h). Add it once per world, between frames, with InstallAnimation.
#include <vector>

#include "engine/core/dense_list.h"
#include "engine/core/system.h"

namespace ih {

class Animator;
class World;

class AnimationSystem : public System {
public:
    AnimationSystem();
    void OnAnimation() override;
    const std::vector<Animator*>& animators() const { return animators_.items(); }

    // Called by animators as they are enabled and disabled.
    void Add(Animator* a);
    void Remove(Animator* a);

private:
    // The enabled ones; each knows its slot.
    DenseList<Animator*> animators_;
};

// Adds the animation system unless the world has one, and takes in animators enabled before
// it existed. Call between frames (a system added inside a frame would join mid-pass).
AnimationSystem& InstallAnimation(World& w);

}  // namespace ih
