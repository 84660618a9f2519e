#pragma once
// The animation state machine of one entity: parameter values and the current state of an
// AnimatorController. The AnimationSystem (InstallAnimation) advances every enabled animator in
// the frame's animation pass, after behaviours' per-frame hooks, delayed calls and routines, so
// whatever they set this frame is seen this frame. In that pass each animator:
//   - advances its state (or the running transition) by game time × speed;
//   - when not in a transition, fires the first transition whose conditions (and exit time)
//     hold: "any" transitions first, then the current state's, in file order;
//   - clears every trigger, consumed or not: a trigger is seen by exactly one pass;
//   - drops its IK weights to 0, so only what the IK hooks set this frame counts.
// IK goals are written by behaviours' OnIK hooks, which the core runs right after the pass;
// they stay as set until the next frame's pass, for the renderer to read.
// Unknown parameter or state names (and a parameter used as the wrong kind) log a warning
// once per name per animator and change nothing.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ih {

class AnimationSystem;
AnimationSystem& InstallAnimation(World& w);

enum class AvatarIKGoal : int32_t { LeftFoot, RightFoot, LeftHand, RightHand };

struct IKGoalState {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
};

struct LookAtState {
    Vec3 position{0};
    float weight = 0, bodyWeight = 0, headWeight = 1, eyesWeight = 0, clampWeight = 0.5f;
};

// Names point into the controller: valid while it lives.
struct AnimatorStateInfo {
    std::string_view name;  // empty without a controller (or outside a transition, for next)
    std::string_view clip;
    uint32_t nameHash = 0;
    float normalizedTime = 0;  // time / length; keeps growing past 1 (loops count up)
    float length = 0;
    bool loop = false;
    bool IsName(Name n) const { return !name.empty() && n.id == nameHash; }
};

// Runtime strings (std::string, string_view, const char*); literals go to the Name overloads.
template <class S>
concept RuntimeName = std::is_convertible_v<const S&, std::string_view> && !std::is_array_v<S>;

class Animator : public Component {
    IH_OBJECT(Animator, Component)
public:
    static void Describe(TypeBuilder<Animator>& t);

    Ref<AnimatorController> controller;
    bool applyRootMotion = false;
    float speed = 1;

    void SetBool(Name n, bool v);
    bool GetBool(Name n);
    void SetInteger(Name n, int32_t v);
    int32_t GetInteger(Name n);
    void SetFloat(Name n, float v);
    float GetFloat(Name n);
    void SetTrigger(Name n);
    void ResetTrigger(Name n);
    // Blends from the current state to `state` over normalizedTransitionTime × the current
    // state's length. A transition in progress is cut: its target becomes the source.
    void CrossFade(Name state, float normalizedTransitionTime);
    void Play(Name state, float normalizedTime = 0);  // at once, no blend

    template <RuntimeName S>
    void SetBool(const S& n, bool v) {
        SetBool(Name::Of(n), v);
    }
    template <RuntimeName S>
    bool GetBool(const S& n) {
        return GetBool(Name::Of(n));
    }
    template <RuntimeName S>
    void SetInteger(const S& n, int32_t v) {
        SetInteger(Name::Of(n), v);
    }
    template <RuntimeName S>
    int32_t GetInteger(const S& n) {
        return GetInteger(Name::Of(n));
    }
    template <RuntimeName S>
    void SetFloat(const S& n, float v) {
        SetFloat(Name::Of(n), v);
    }
    template <RuntimeName S>
    float GetFloat(const S& n) {
        return GetFloat(Name::Of(n));
    }
    template <RuntimeName S>
    void SetTrigger(const S& n) {
        SetTrigger(Name::Of(n));
    }
    template <RuntimeName S>
    void ResetTrigger(const S& n) {
        ResetTrigger(Name::Of(n));
    }
    template <RuntimeName S>
    void CrossFade(const S& n, float t) {
        CrossFade(Name::Of(n), t);
    }
    template <RuntimeName S>
    void Play(const S& n, float t = 0) {
        Play(Name::Of(n), t);
    }

    AnimatorStateInfo CurrentState();
    AnimatorStateInfo NextState();  // the target of the running transition
    bool IsInTransition();
    float TransitionProgress();  // 0..1 while in a transition

    // Inverse kinematics goals, set from OnIK hooks. Weights are clamped to 0..1.
    void SetIKPosition(AvatarIKGoal g, const Vec3& p);
    void SetIKRotation(AvatarIKGoal g, const Quat& q);
    void SetIKPositionWeight(AvatarIKGoal g, float w);
    void SetIKRotationWeight(AvatarIKGoal g, float w);
    Vec3 GetIKPosition(AvatarIKGoal g) const;
    Quat GetIKRotation(AvatarIKGoal g) const;
    float GetIKPositionWeight(AvatarIKGoal g) const;
    float GetIKRotationWeight(AvatarIKGoal g) const;
    void SetLookAtPosition(const Vec3& p);
    void SetLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0,
                         float clamp = 0.5f);
    Vec3 GetLookAtPosition() const { return lookAt_.position; }
    float GetLookAtWeight() const { return lookAt_.weight; }
    const IKGoalState& ikGoal(AvatarIKGoal g) const;
    const LookAtState& lookAt() const { return lookAt_; }

    // The animation pass (AnimationSystem); dt in game seconds.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    friend AnimationSystem& InstallAnimation(World& w);
    struct Value {
        float f = 0;
        int32_t i = 0;
        bool b = false;
    };
    enum class Warn : uint8_t { Parameter, Kind, State, NoController, Goal, BadValue };

    bool Bind();  // follows `controller`; false without one
    Value* Param(Name n, AnimatorParameterKind want);
    void WarnOnce(Warn w, Name n, const char* what);
    bool Fires(const AnimatorController::Trans& t, float prevNorm, float norm) const;
    void Start(int to, float durationSeconds);
    void PlayOp(std::string s) { Play(Name::Of(s)); }
    void SetTriggerOp(std::string s) { SetTrigger(Name::Of(s)); }
    void ResetTriggerOp(std::string s) { ResetTrigger(Name::Of(s)); }
    float Length(int state) const;
    AnimatorStateInfo Info(int state, float time) const;
    bool GoodGoal(AvatarIKGoal g);

    const AnimatorController* bound_ = nullptr;
    Ref<AnimatorController> boundRef_;
    uint32_t boundVersion_ = 0;
    std::vector<Value> values_;
    int state_ = -1, next_ = -1;
    float time_ = 0, nextTime_ = 0;
    float transElapsed_ = 0, transDuration_ = 0;
    std::vector<std::pair<Warn, uint32_t>> warned_;
    IKGoalState ik_[4];
    LookAtState lookAt_;
    int passIndex_ = -1;  // slot in the AnimationSystem, -1 when not in it
    bool wantsPass_ = false;
};

}  // namespace ih
