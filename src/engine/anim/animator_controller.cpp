/*
 * Compiles the authored parameters, states and transitions into index-based tables that the
 * animator can run without comparing names. Build hashes the names, resolves the default state,
 * then turns each transition into indices and a range of conditions. Faulty transitions are logged
 * and left out, so the animator never meets an unresolved index in the tables. The two Find
 * methods search the hashed ids in order and return -1 when nothing matches.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>

#include "engine/core/log.h"

namespace ih {

namespace {
bool IsSwitch(AnimatorParameterKind k) {
    return k == AnimatorParameterKind::Bool || k == AnimatorParameterKind::Trigger;
}
}  // namespace

int AnimatorController::FindParameter(uint32_t id) const {
    const auto& ids = compiled().paramIds;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return int(i);
    return -1;
}

int AnimatorController::FindState(uint32_t id) const {
    const auto& ids = compiled().stateIds;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return int(i);
    return -1;
}

const AnimatorController::Compiled& AnimatorController::Build() const {
    // Set before the Find calls below, which go through compiled() and must not start another
    // build. The raised version makes bound animators reset themselves.
    built_ = true;
    ++version_;
    Compiled c;
    const std::string& me = id().empty() ? Type().name : id();
    for (auto& p : parameters) {
        uint32_t h = HashName(p.name);
        for (uint32_t o : c.paramIds)
            if (o == h)
                log::Warning("AnimatorController {}: parameter \"{}\" is declared twice", me,
                             p.name);
        // A duplicate is still stored to keep ids aligned with parameters; lookups by name find
        // the first one.
        c.paramIds.push_back(h);
    }
    for (auto& s : states) {
        uint32_t h = HashName(s.name);
        for (uint32_t o : c.stateIds)
            if (o == h)
                log::Warning("AnimatorController {}: state \"{}\" is declared twice", me, s.name);
        // The negated test also reports NaN.
        if (!(s.length > 0))
            log::Warning("AnimatorController {}: state \"{}\" has length {}; 1 is used", me, s.name,
                         s.length);
        c.stateIds.push_back(h);
    }
    compiled_ = std::move(c);  // FindParameter/FindState below read it
    Compiled& k = compiled_;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].kind == AnimatorParameterKind::Trigger) k.triggers.push_back(int(i));
    // Each state gets a list, even an empty one, because the animator indexes it by state without
    // checking.
    k.stateTrans.resize(states.size());
    if (!states.empty()) {
        k.defaultState = defaultState.empty() ? 0 : FindState(HashName(defaultState));
        if (k.defaultState < 0) {
            log::Warning("AnimatorController {}: no default state \"{}\"; the first state is used",
                         me, defaultState);
            k.defaultState = 0;
        }
    }
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        Trans tr{};
        tr.from = t.from == "any" ? -1 : FindState(HashName(t.from));
        tr.to = FindState(HashName(t.to));
        // A from of -1 means either "any" or not found, so the name itself has to be checked to
        // tell them apart.
        if ((t.from != "any" && tr.from < 0) || tr.to < 0) {
            log::Warning("AnimatorController {}: transition {} ({} -> {}) names an unknown state",
                         me, i, t.from, t.to);
            continue;
        }
        tr.hasExitTime = t.hasExitTime;
        tr.toSelf = t.toSelf;
        tr.exitTime = std::isfinite(t.exitTime) ? t.exitTime : 1;
        tr.duration = t.duration > 0 ? t.duration : 0;
        // Conditions of all transitions lie in one array. If it already holds 3 and this
        // transition adds 2, firstCond is 3, condCount is 2 and Fires reads entries 3 and 4.
        tr.firstCond = uint32_t(k.conds.size());
        bool ok = true;
        for (auto& cd : t.conditions) {
            int p = FindParameter(HashName(cd.parameter));
            if (p < 0) {
                log::Warning("AnimatorController {}: transition {} tests unknown parameter \"{}\"",
                             me, i, cd.parameter);
                ok = false;
                break;
            }
            const AnimatorParameterKind kind = parameters[size_t(p)].kind;
            const bool switchMode =
                cd.mode == AnimatorConditionMode::If || cd.mode == AnimatorConditionMode::IfNot;
            // If and IfNot fit only bools and triggers, the other modes only ints and floats.
            if (switchMode != IsSwitch(kind)) {
                log::Warning(
                    "AnimatorController {}: transition {} cannot test parameter \"{}\" that way",
                    me, i, cd.parameter);
                ok = false;
                break;
            }
            k.conds.push_back({p, cd.mode, cd.threshold, kind == AnimatorParameterKind::Int,
                               kind == AnimatorParameterKind::Trigger});
        }
        if (!ok) {
            // Conditions added before the failure are removed, so the array holds only those of
            // kept transitions.
            k.conds.resize(tr.firstCond);
            continue;
        }
        tr.condCount = uint32_t(k.conds.size()) - tr.firstCond;
        // Appending keeps the authored order, which decides which transition wins when several
        // could fire.
        if (tr.from < 0)
            k.anyTrans.push_back(tr);
        else
            k.stateTrans[size_t(tr.from)].push_back(tr);
    }
    return compiled_;
}

}  // namespace ih
