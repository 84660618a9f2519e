/*
 * Computes a model's pose from formulas alone, keeping no state between calls. PoseModel starts
 * from RootMotion, then multiplies each node's rest transform with the rotation NodeMotion picks
 * from the node's name and the state's name. The same input gives the same pose, so continuity
 * rests on the caller passing a steadily growing stateTime and travelled distance.
 */
#include "engine/render/model_pose.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ih {

namespace {

constexpr float kTau = 6.2831853f;

bool Is(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from b as a holds.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

bool Starts(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Is(s.substr(0, prefix.size()), prefix);
}

Quat AboutX(float rad) { return glm::angleAxis(rad, Vec3(1, 0, 0)); }
Quat AboutY(float rad) { return glm::angleAxis(rad, Vec3(0, 1, 0)); }
Quat AboutZ(float rad) { return glm::angleAxis(rad, Vec3(0, 0, 1)); }
float Deg(float d) { return d * kTau / 360.f; }

}  // namespace

Quat NodeMotion(std::string_view node, const PoseInput& in) {
    const std::string_view s = in.state;
    const float t = in.stateTime;
    const bool walk = Is(s, "walk"), run = Is(s, "run");
    const bool left = Starts(node, "leg_l") || Starts(node, "arm_l") || Starts(node, "wing_l");
    // Opposite signs put left and right limbs half a cycle apart and mirror the turns about Z.
    const float side = left ? 1.f : -1.f;
    // Distance over radius is the rolled angle in radians: 0.7 m gives 2 rad, about a third of a
    // turn.
    if (Starts(node, "wheel")) return AboutX(in.travelled / 0.35f);  // wheels of about 0.35 m radius
    if (Starts(node, "rotor")) return AboutY(t * kTau * 3);
    if (Starts(node, "leg_")) {
        if (walk || run) {
            const float amp = Deg(run ? 45.f : 25.f), hz = run ? 2.2f : 1.4f;
            return AboutX(side * amp * std::sin(t * kTau * hz));
        }
        if (Is(s, "ride")) return AboutX(Deg(-70));
        // The left leg lifts 35 degrees and the right 17.5, so the two do not move as one.
        if (Is(s, "jump")) return AboutX(Deg(-35) * (left ? 1.f : 0.5f));
        return {1, 0, 0, 0};
    }
    if (Starts(node, "arm_")) {
        if (Is(s, "shoot")) return AboutX(Deg(-85) + Deg(4) * std::sin(t * kTau * 8));
        if (Is(s, "surrender")) return AboutX(Deg(-170));
        if (Is(s, "ride")) return AboutX(Deg(-55));
        if (Is(s, "hit")) return AboutZ(side * Deg(-25));
        if (walk || run) {
            const float amp = Deg(run ? 40.f : 20.f), hz = run ? 2.2f : 1.4f;
            // The minus swings each arm against the leg of its own side; the rates must match
            // those of the legs or the gait drifts apart.
            return AboutX(-side * amp * std::sin(t * kTau * hz));
        }
        return AboutX(Deg(3) * std::sin(t * kTau * 0.5f));  // idle: breathing
    }
    if (Starts(node, "wing_")) {
        if (Is(s, "perch") || Is(s, "sit")) return AboutZ(side * Deg(75));
        if (Is(s, "flap") || Is(s, "takeoff") || Is(s, "land")) return AboutZ(side * Deg(40) * std::sin(t * kTau * 3));
        if (Is(s, "fly")) return AboutZ(side * Deg(14) * std::sin(t * kTau * 0.9f));
        return {1, 0, 0, 0};
    }
    if (Is(node, "torso")) {
        if (run) return AboutX(Deg(12));
        if (Is(s, "hit")) return AboutX(Deg(-15));
        return {1, 0, 0, 0};
    }
    if (Is(node, "head")) {
        // Twice the leg rate (2.2 and 1.4), so the head nods once per step, not once per pair of
        // steps.
        if (walk || run) return AboutX(Deg(3) * std::sin(t * kTau * (run ? 4.4f : 2.8f)));
        if (Is(s, "perch") || Is(s, "sit")) return AboutY(Deg(30) * std::sin(t * kTau * 0.25f));
    }
    return {1, 0, 0, 0};
}

glm::mat4 RootMotion(const PoseInput& in) {
    if (Is(in.state, "dead")) {
        // Clamped, so the body stays down afterwards. At 0.25 s k is 0.5: tilted back 45 degrees
        // and raised 0.125.
        const float k = std::clamp(in.stateTime / 0.5f, 0.f, 1.f);  // falls over in half a second
        return glm::translate(glm::mat4(1), Vec3(0, 0.25f * k, 0)) * glm::mat4_cast(AboutX(Deg(-90) * k));
    }
    return glm::mat4(1);
}

void PoseModel(const ModelData& m, const PoseInput& in, std::vector<glm::mat4>& out) {
    out.resize(m.nodes.size());
    const glm::mat4 root = RootMotion(in);
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const ModelNode& n = m.nodes[i];
        const glm::mat4 local = glm::translate(glm::mat4(1), n.translation) *
                                glm::mat4_cast(n.rotation * NodeMotion(n.name, in)) * glm::scale(glm::mat4(1), n.scale);
        // Reads the parent's finished matrix, which holds only because parents come before
        // children in the list. The root motion enters at nodes without a parent and reaches the
        // others through them.
        out[i] = (n.parent >= 0 ? out[size_t(n.parent)] : root) * local;
    }
}

}  // namespace ih
