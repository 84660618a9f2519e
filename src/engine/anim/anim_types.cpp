/*
 * Registers the animation classes and the text names of three enumerations with the type registry.
 * The class registrations come first, then the enumerations, each with its hand-written table of
 * names.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"

namespace ih {

void RegisterAnimTypes() {
    Types().Add<AnimatorController>();
    Types().Add<Animator>();
    Types().Add<LegacyAnimation>();
    // Each row pairs a text name with its value, so an enumerator added to the enumeration needs
    // its own row here.
    Types().AddEnum<AnimatorParameterKind>({{"Bool", AnimatorParameterKind::Bool},
                                            {"Int", AnimatorParameterKind::Int},
                                            {"Float", AnimatorParameterKind::Float},
                                            {"Trigger", AnimatorParameterKind::Trigger}});
    Types().AddEnum<AnimatorConditionMode>({{"If", AnimatorConditionMode::If},
                                            {"IfNot", AnimatorConditionMode::IfNot},
                                            {"Greater", AnimatorConditionMode::Greater},
                                            {"Less", AnimatorConditionMode::Less},
                                            {"Equals", AnimatorConditionMode::Equals},
                                            {"NotEqual", AnimatorConditionMode::NotEqual}});
    // These four goals are also the valid indices 0 to 3 of the animator's goal array, which
    // GoodGoal checks.
    Types().AddEnum<AvatarIKGoal>({{"LeftFoot", AvatarIKGoal::LeftFoot},
                                   {"RightFoot", AvatarIKGoal::RightFoot},
                                   {"LeftHand", AvatarIKGoal::LeftHand},
                                   {"RightHand", AvatarIKGoal::RightHand}});
}

}  // namespace ih
