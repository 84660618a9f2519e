#pragma once
// An animation state machine as a data asset: parameters, states and the transitions between
// them. Animators share one controller and keep their own parameter values and state.
//   {"type": "AnimatorController", "id": "soldier", "defaultState": "Idle",
//    "parameters": [{"name": "walk", "kind": "Bool"}, {"name": "hit", "kind": "Trigger"}],
//    "states": [{"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "clip": "walk"}],
//    "transitions": [{"from": "any", "to": "Walk", "duration": 0.1,
//                     "conditions": [{"parameter": "walk", "mode": "If"}]}]}
// Times are normalized to the length of the state a transition leaves.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace ih {

enum class AnimatorParameterKind : int32_t { Bool, Int, Float, Trigger };
enum class AnimatorConditionMode : int32_t { If, IfNot, Greater, Less, Equals, NotEqual };

// A parameter's default: content may write true/false or a number.
struct AnimatorValue {
    float v = 0;
};

template <>
struct Codec<AnimatorValue> {
    static const char* Kind() { return "boolean or number"; }
    static void Load(AnimatorValue& m, const json& j, LoadContext& ctx) {
        if (j.is_boolean())
            m.v = j.get<bool>() ? 1.0f : 0.0f;
        else if (!JsonFloat(j, m.v))
            Expect(ctx, Kind(), j);
    }
    static void Copy(AnimatorValue& d, const AnimatorValue& s, CopyContext&) { d = s; }
    static void Save(const AnimatorValue& m, json& j) { j = m.v; }
};

struct AnimatorParameter {
    IH_RECORD(AnimatorParameter)
    static void Describe(TypeBuilder<AnimatorParameter>& t) {
        t.Field("name", &AnimatorParameter::name)
            .Field("kind", &AnimatorParameter::kind)
            .Field("default", &AnimatorParameter::defaultValue);
    }
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    AnimatorValue defaultValue;
};

struct AnimatorStateDef {
    IH_RECORD(AnimatorStateDef)
    static void Describe(TypeBuilder<AnimatorStateDef>& t) {
        t.Field("name", &AnimatorStateDef::name)
            .Field("clip", &AnimatorStateDef::clip)
            .Field("length", &AnimatorStateDef::length)
            .Field("loop", &AnimatorStateDef::loop)
            .Field("speed", &AnimatorStateDef::speed);
    }
    std::string name;   // unique in its controller
    std::string clip;   // what the renderer samples; may be empty (default)
    float length = 1;   // seconds, > 0; default 1
    bool loop = false;  // default false: holds the last frame
    float speed = 1;    // playback rate, finite; default 1
};

struct AnimatorCondition {
    IH_RECORD(AnimatorCondition)
    static void Describe(TypeBuilder<AnimatorCondition>& t) {
        t.Field("parameter", &AnimatorCondition::parameter)
            .Field("mode", &AnimatorCondition::mode)
            .Field("threshold", &AnimatorCondition::threshold);
    }
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    IH_RECORD(AnimatorTransition)
    static void Describe(TypeBuilder<AnimatorTransition>& t) {
        t.Field("from", &AnimatorTransition::from)
            .Field("to", &AnimatorTransition::to)
            .Field("conditions", &AnimatorTransition::conditions)
            .Field("hasExitTime", &AnimatorTransition::hasExitTime)
            .Field("exitTime", &AnimatorTransition::exitTime)
            .Field("duration", &AnimatorTransition::duration)
            .Field("toSelf", &AnimatorTransition::toSelf);
    }
    std::string from = "any";  // a state name or "any"
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;     // normalized time of the state left
    float duration = 0.1f;  // normalized to the state left; 0 switches at once
    bool toSelf = false;    // an "any" transition may restart the state it leads to
};

class AnimatorController : public Asset {
    IH_OBJECT(AnimatorController, Asset)
public:
    static void Describe(TypeBuilder<AnimatorController>& t) {
        t.Field("parameters", &AnimatorController::parameters)
            .Field("states", &AnimatorController::states)
            .Field("defaultState", &AnimatorController::defaultState)
            .Field("transitions", &AnimatorController::transitions);
    }
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateDef> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;

    // The machine by index, built on first use; names that resolve to nothing are logged
    // once and their transitions never fire. Call Invalidate after editing the fields.
    struct Cond {
        int param;  // index into parameters
        AnimatorConditionMode mode;
        float threshold;
        bool isInt = false, isTrigger = false;  // the parameter's kind, read every pass
    };
    struct Trans {
        int from;  // -1: any state
        int to;
        uint32_t firstCond, condCount;
        bool hasExitTime, toSelf;
        float exitTime, duration;
    };
    struct Compiled {
        std::vector<uint32_t> paramIds, stateIds;  // name hashes, by index
        int defaultState = -1;
        std::vector<Trans> anyTrans;  // "any" transitions first, as the machine checks them
        std::vector<std::vector<Trans>> stateTrans;
        std::vector<Cond> conds;
        std::vector<int> triggers;  // indices of the Trigger parameters
    };
    // Inline: every animator asks several times a pass.
    const Compiled& compiled() const { return built_ ? compiled_ : Build(); }
    void Invalidate() { built_ = false; }
    uint32_t version() const {  // bumped by every build
        compiled();
        return version_;
    }
    int FindParameter(uint32_t id) const;
    int FindState(uint32_t id) const;

private:
    const Compiled& Build() const;
    mutable Compiled compiled_;
    mutable bool built_ = false;
    mutable uint32_t version_ = 0;
};

}  // namespace ih
