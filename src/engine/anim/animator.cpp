/*
 * Runs one entity's state machine over a compiled AnimatorController. Public calls go through Bind
 * first, which resets values and state when the controller changes, and then look names up as
 * indices into the controller's arrays. Setters only store values; Advance moves time, tests
 * transitions through Fires and begins them through Start, then clears the triggers. A transition
 * is running exactly while next_ is not negative, and state_ remains its source until it ends. IK
 * goals and the look-at target are plain storage, whose main weights Advance zeroes before
 * anything else.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

namespace {
using Kind = AnimatorParameterKind;

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Bool:
            return "bool";
        case Kind::Int:
            return "int";
        case Kind::Float:
            return "float";
        case Kind::Trigger:
            return "trigger";
    }
    return "?";
}

float Weight(float w) {
    return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("speed", &Animator::speed);
    // By name (event lists, scripts) they take strings; code uses the Name overloads.
    t.Op("Play", &Animator::PlayOp)
        .Op("SetTrigger", &Animator::SetTriggerOp)
        .Op("ResetTrigger", &Animator::ResetTriggerOp);
}

// --- Binding and warnings ---------------------------------------------------------------

bool Animator::Bind() {
    // Rebinds when `controller` is set to another asset, its asset is gone, or it was rebuilt.
    const bool same = controller.anchor() == boundRef_.anchor() && (!bound_ || boundRef_);
    if (same && (!bound_ || boundVersion_ == bound_->version())) return bound_ != nullptr;
    // Parameters and states may have moved in the new or rebuilt asset, so old indices and values
    // cannot be kept: parameters return to their defaults and a running transition is lost.
    boundRef_ = controller;
    bound_ = controller.get();
    values_.clear();
    state_ = next_ = -1;
    time_ = nextTime_ = transElapsed_ = transDuration_ = 0;
    if (!bound_) return false;
    const auto& k = bound_->compiled();
    // The version is read after compiled() because Build raises it; a number taken before a build
    // would look outdated on the next call and cause another reset.
    boundVersion_ = bound_->version();
    values_.resize(k.paramIds.size());
    for (size_t i = 0; i < values_.size(); ++i) {
        // Build stores one id per parameter, duplicates included, so the same index fits values_,
        // paramIds and parameters.
        const AnimatorParameter& p = bound_->parameters[i];
        const float d = p.defaultValue.v;
        // The default fills all three forms and the parameter's kind decides which one is used:
        // 2.5 gives true, 3 and 2.5.
        values_[i].b = d != 0;
        values_[i].i = int32_t(std::lround(d));
        values_[i].f = d;
    }
    state_ = k.defaultState;
    return true;
}

// Warnings are remembered by kind and name id. Calls without a name share one id, so a bad IK
// position also silences later reports of a bad IK rotation or look-at position.
void Animator::WarnOnce(Warn w, Name n, const char* what) {
    for (auto& [kind, id] : warned_)
        if (kind == w && id == n.id) return;
    warned_.push_back({w, n.id});
    if (n.text.empty())
        log::Warning("{}: {}", DescribeObject(this), what);
    else
        log::Warning("{}: {} \"{}\"", DescribeObject(this), what, n.text);
}

// Returns null after a warning when the name cannot be used, and callers then do nothing or return
// a zero value. The pointer leads into values_, so it must not be kept across a Bind that resizes
// it.
Animator::Value* Animator::Param(Name n, Kind want) {
    if (!Bind()) {
        WarnOnce(Warn::NoController, n, "no controller; ignored parameter");
        return nullptr;
    }
    const int p = bound_->FindParameter(n.id);
    if (p < 0) {
        WarnOnce(Warn::Parameter, n, "no parameter");
        return nullptr;
    }
    if (bound_->parameters[size_t(p)].kind != want) {
        const std::string what = std::string("not a ") + KindName(want) + " parameter:";
        WarnOnce(Warn::Kind, n, what.c_str());
        return nullptr;
    }
    return &values_[size_t(p)];
}

// --- Parameters -------------------------------------------------------------------------

void Animator::SetBool(Name n, bool v) {
    if (Value* p = Param(n, Kind::Bool)) p->b = v;
}
bool Animator::GetBool(Name n) {
    Value* p = Param(n, Kind::Bool);
    return p && p->b;
}
void Animator::SetInteger(Name n, int32_t v) {
    if (Value* p = Param(n, Kind::Int)) p->i = v;
}
int32_t Animator::GetInteger(Name n) {
    Value* p = Param(n, Kind::Int);
    return p ? p->i : 0;
}
void Animator::SetFloat(Name n, float v) {
    if (!std::isfinite(v)) {
        WarnOnce(Warn::BadValue, n, "non-finite value ignored for parameter");
        return;
    }
    if (Value* p = Param(n, Kind::Float)) p->f = v;
}
float Animator::GetFloat(Name n) {
    Value* p = Param(n, Kind::Float);
    return p ? p->f : 0.0f;
}
void Animator::SetTrigger(Name n) {
    // Triggers share the b slot with bools; the difference is that Advance clears them at the end
    // of its pass.
    if (Value* p = Param(n, Kind::Trigger)) p->b = true;
}
void Animator::ResetTrigger(Name n) {
    if (Value* p = Param(n, Kind::Trigger)) p->b = false;
}

// --- States -----------------------------------------------------------------------------

float Animator::Length(int s) const {
    // Zero, negative and non-finite lengths count as 1, so callers can divide by the result.
    const float l = bound_->states[size_t(s)].length;
    return l > 0 && std::isfinite(l) ? l : 1.0f;
}

// Begins a move to another state, either at once or as a timed blend that Advance completes.
void Animator::Start(int to, float seconds) {
    if (next_ >= 0) {  // cut the running transition: its target becomes the source
        state_ = next_;
        time_ = nextTime_;
        next_ = -1;
    }
    // Written this way to catch NaN as well as zero and negatives. A running transition therefore
    // has a positive transDuration_, which TransitionProgress divides by.
    if (!(seconds > 0)) {
        state_ = to;
        time_ = 0;
        return;
    }
    next_ = to;
    nextTime_ = transElapsed_ = 0;
    transDuration_ = seconds;
}

void Animator::CrossFade(Name state, float normalizedTransitionTime) {
    if (!Bind()) {
        WarnOnce(Warn::NoController, state, "no controller; ignored state");
        return;
    }
    const int s = bound_->FindState(state.id);
    if (s < 0) {
        WarnOnce(Warn::State, state, "no state");
        return;
    }
    // Start turns a running transition's target into the source, so that target's length is the
    // measure. With a length of 2 and an argument of 0.25 the blend lasts 0.5 seconds.
    const int from = next_ >= 0 ? next_ : state_;
    Start(s, Finite(normalizedTransitionTime, 0) * Length(from));
}

void Animator::Play(Name state, float normalizedTime) {
    if (!Bind()) {
        WarnOnce(Warn::NoController, state, "no controller; ignored state");
        return;
    }
    const int s = bound_->FindState(state.id);
    if (s < 0) {
        WarnOnce(Warn::State, state, "no state");
        return;
    }
    state_ = s;
    // Clearing next_ is enough to cancel a transition; the leftover blend times are set again by
    // the next timed Start.
    next_ = -1;
    time_ = std::max(0.0f, Finite(normalizedTime, 0)) * Length(s);
}

AnimatorStateInfo Animator::Info(int s, float t) const {
    AnimatorStateInfo i;
    // An index of -1, as for the next state outside a transition, yields the default info with an
    // empty name.
    if (!bound_ || s < 0) return i;
    const AnimatorStateDef& d = bound_->states[size_t(s)];
    i.name = d.name;
    i.clip = d.clip;
    i.nameHash = bound_->compiled().stateIds[size_t(s)];
    i.length = Length(s);
    i.normalizedTime = t / i.length;
    i.loop = d.loop;
    return i;
}

AnimatorStateInfo Animator::CurrentState() {
    // A changed controller must be picked up first, or state_ could index the states of the old
    // one.
    Bind();
    return Info(state_, time_);
}
AnimatorStateInfo Animator::NextState() {
    Bind();
    return Info(next_, nextTime_);
}
bool Animator::IsInTransition() {
    Bind();
    return next_ >= 0;
}
float Animator::TransitionProgress() {
    return IsInTransition() ? std::min(1.0f, transElapsed_ / transDuration_) : 0.0f;
}

// --- The pass ---------------------------------------------------------------------------

bool Animator::Fires(const AnimatorController::Trans& t, float prev, float norm) const {
    if (t.hasExitTime) {
        // For a looping state with exit time 0.75, a step from 1.7 to 1.8 fires, because
        // floor(1.05) is 1 and floor(0.95) is 0. The next step, from 1.8 to 1.9, does not.
        const float e = t.exitTime;
        // A looping state reaches an exit time below 1 once per loop; otherwise it is reached
        // once and stays reached.
        const bool reached = bound_->states[size_t(state_)].loop && e < 1
                                 ? std::floor(norm - e) > std::floor(prev - e)
                                 : norm >= e;
        if (!reached) return false;
    }
    const auto& conds = bound_->compiled().conds;
    // The conditions must all hold; a transition without conditions passes on its exit time alone,
    // or immediately if it has none.
    for (uint32_t i = t.firstCond; i < t.firstCond + t.condCount; ++i) {
        const AnimatorController::Cond& c = conds[i];
        const Value& v = values_[size_t(c.param)];
        const bool isInt = c.isInt;
        // Build admits the numeric modes only for int and float parameters, so x is meaningful
        // wherever it is compared.
        const float x = isInt ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = x > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = x < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Ints are compared as integers against the rounded threshold, so 2.6 matches 3.
                // Greater and Less use the threshold unrounded.
                ok = isInt ? v.i == std::lround(c.threshold) : x == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = isInt ? v.i != std::lround(c.threshold) : x != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    // This comes before the early return, so the weights drop even without a controller. Goal
    // positions and rotations, and the other look-at weights, keep their last values.
    for (auto& g : ik_) g.positionWeight = g.rotationWeight = 0;
    lookAt_.weight = 0;
    if (!Bind() || state_ < 0) return;
    const auto& k = bound_->compiled();
    const auto& states = bound_->states;
    dt *= Finite(speed, 1);
    auto stateDt = [&](int s) { return dt * Finite(states[size_t(s)].speed, 1); };

    // No transition is tested while one is running, so a trigger set during a blend is cleared
    // below without effect.
    if (next_ >= 0) {
        time_ = std::max(0.0f, time_ + stateDt(state_));
        nextTime_ = std::max(0.0f, nextTime_ + stateDt(next_));
        // The blend follows the animator's speed but not the states' own speeds. The absolute
        // value lets it finish when speed is negative, while state times run back and stop at 0.
        transElapsed_ += std::fabs(dt);
        if (transElapsed_ >= transDuration_) {
            state_ = next_;
            time_ = nextTime_;
            next_ = -1;
        }
    } else {
        const float len = Length(state_);
        // The position before and after the step is needed so that Fires can tell whether an exit
        // time was crossed during it.
        const float prev = time_ / len;
        time_ = std::max(0.0f, time_ + stateDt(state_));
        const float norm = time_ / len;
        const AnimatorController::Trans* fire = nullptr;
        // Without toSelf, a transition into the current state is skipped; otherwise it would
        // restart that state whenever its conditions held.
        for (const auto& t : k.anyTrans)
            if ((t.to != state_ || t.toSelf) && Fires(t, prev, norm)) {
                fire = &t;
                break;
            }
        if (!fire)
            for (const auto& t : k.stateTrans[size_t(state_)])
                if (Fires(t, prev, norm)) {
                    fire = &t;
                    break;
                }
        if (fire) {
            for (uint32_t i = fire->firstCond; i < fire->firstCond + fire->condCount; ++i)
                if (k.conds[i].isTrigger) values_[size_t(k.conds[i].param)].b = false;
            // The stored duration is a fraction of the source state's length: 0.25 of a state of
            // length 2 blends for 0.5 seconds.
            Start(fire->to, fire->duration * len);
        }
    }
    // A trigger lives for one pass: the ones no transition consumed are dropped here.
    for (int i : k.triggers) values_[size_t(i)].b = false;
}

// --- Inverse kinematics -----------------------------------------------------------------

bool Animator::GoodGoal(AvatarIKGoal g) {
    // An enum class can hold any cast integer, so the range is checked before it indexes ik_.
    if (int32_t(g) >= 0 && int32_t(g) < 4) return true;
    WarnOnce(Warn::Goal, {}, "no such IK goal");
    return false;
}

const IKGoalState& Animator::ikGoal(AvatarIKGoal g) const {
    // A const method cannot record a warning, so a goal out of range silently reads as this shared
    // default with zero weights.
    static const IKGoalState none;
    return int32_t(g) >= 0 && int32_t(g) < 4 ? ik_[int32_t(g)] : none;
}

void Animator::SetIKPosition(AvatarIKGoal g, const Vec3& p) {
    if (!GoodGoal(g)) return;
    // A rejected value leaves the previous position in place.
    if (!IsFinite(p)) {
        WarnOnce(Warn::BadValue, {}, "non-finite IK position ignored");
        return;
    }
    ik_[int32_t(g)].position = p;
}
void Animator::SetIKRotation(AvatarIKGoal g, const Quat& q) {
    if (!GoodGoal(g)) return;
    if (!IsFinite(q)) {
        WarnOnce(Warn::BadValue, {}, "non-finite IK rotation ignored");
        return;
    }
    ik_[int32_t(g)].rotation = q;
}
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
    if (GoodGoal(g)) ik_[int32_t(g)].positionWeight = Weight(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
    if (GoodGoal(g)) ik_[int32_t(g)].rotationWeight = Weight(w);
}
Vec3 Animator::GetIKPosition(AvatarIKGoal g) const {
    return ikGoal(g).position;
}
Quat Animator::GetIKRotation(AvatarIKGoal g) const {
    return ikGoal(g).rotation;
}
float Animator::GetIKPositionWeight(AvatarIKGoal g) const {
    return ikGoal(g).positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal g) const {
    return ikGoal(g).rotationWeight;
}

void Animator::SetLookAtPosition(const Vec3& p) {
    if (!IsFinite(p)) {
        WarnOnce(Warn::BadValue, {}, "non-finite look-at position ignored");
        return;
    }
    lookAt_.position = p;
}
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    lookAt_.weight = Weight(weight);
    lookAt_.bodyWeight = Weight(body);
    lookAt_.headWeight = Weight(head);
    lookAt_.eyesWeight = Weight(eyes);
    lookAt_.clampWeight = Weight(clamp);
}

// --- Lifecycle --------------------------------------------------------------------------

void Animator::OnEnable() {
    // The wish is recorded even when the world has no animation system yet, so that
    // InstallAnimation can add this animator later.
    wantsPass_ = true;
    if (auto* s = world().GetSystem<AnimationSystem>()) s->Add(this);
}

void Animator::OnDisable() {
    wantsPass_ = false;
    if (auto* s = world().GetSystem<AnimationSystem>()) s->Remove(this);
}

}  // namespace ih
