#include "app/autopilot/robot_tactics.h"

#include <algorithm>
#include <cmath>

#include "app/autopilot/player_hands.h"
#include "engine/core/world.h"
#include "engine/physics/scene_queries.h"

namespace ih {

namespace {

constexpr float kDeg = 57.29578f;

float YawOf(const Vec3& d) {
    float y = std::atan2(d.x, d.z) * kDeg;
    return y < 0 ? y + 360 : y;
}
float PitchDownOf(const Vec3& d) {
    const float l = glm::length(d);
    return l > 1e-6f ? -std::asin(std::clamp(d.y / l, -1.f, 1.f)) * kDeg : 0;
}
float Wrap(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The way over the mesh from `from` to `to` (to the mesh below `to` when it is off it); empty
// when there is none.
bool WayOver(World& w, const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
    if (FindWay(w, from, to, corners)) return true;
    auto ground = GroundPoint(w, to, 10);
    if (ground && FindWay(w, from, *ground, corners)) return true;
    corners.clear();
    return false;
}

float WayLength(const Vec3& from, const std::vector<Vec3>& corners) {
    float l = 0;
    Vec3 at = from;
    for (const Vec3& c : corners) {
        l += Flat(at, c);
        at = c;
    }
    return l;
}

// How far off the crosshair may be and still put the shot on the target's model, in degrees.
float Tolerance(const SeenThing* t, float dist) {
    const float r = t ? std::clamp(std::min({t->extents.x, t->extents.y, t->extents.z}) * 0.8f, 0.3f, 2.f) : 0.35f;
    return std::max(std::atan2(r, std::max(dist, 0.5f)) * kDeg, 0.4f);
}

}  // namespace

RobotTactics::RobotTactics(uint64_t seed) : seed_(seed), rng_(seed) {}

float RobotTactics::Uniform() {
    uint64_t z = (rng_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return float(z >> 40) / float(1ull << 24);
}

void RobotTactics::Begin() {
    rng_ = seed_;
    memory_.Clear();
    unreachable_.clear();
    capture_ = false;
    started_ = false;
    targetId_ = 0;
    path_.clear();
    pathGoal_ = Vec3(1e9f);
    pathAge_ = 0;
    stuckFor_ = sinceJump_ = sincePunch_ = 0;
    scanLeft_ = 3.5f;  // look round once at the start
    wanderAge_ = 0;
    haveWander_ = false;
    strafeClock_ = 0;
    firing_ = sprinting_ = false;
    riding_ = rideToPoints_ = false;
    bikeBanUntil_ = 0;
    sinceBikeKey_ = rideCheckAge_ = 1e9f;
    rideFor_ = slowFor_ = rideWay_ = 0;
    ridePath_.clear();
    status_ = "start";
}

void RobotTactics::Remember(const FieldView& v) {
    if (v.objectiveTitle.find("Capture") != std::string::npos) capture_ = true;
    memory_.Update(v);
    // A target missing where the robot stands has moved on: look round from there.
    if (const Remembered* r = memory_.Find(targetId_); r && !r->seenNow && Flat(r->position, v.position) < 6) {
        if (v.gameTime - r->seenAt > 1) scanLeft_ = 3.5f;
        memory_.Forget(targetId_);
    }
}

// Checkpoints first (the clock runs), then the enemies the level is about, then witnesses
// when the objective asks for captures. The current target is kept while it lasts.
const Remembered* RobotTactics::Pick(const FieldView& v, uint64_t* id) {
    // The city's gunmen can't hurt the robot and don't count: only the level's targets.
    auto rank = [this](const Remembered& k) {
        if (!k.objective || k.kind == ThingKind::Prop) return 9;
        if (k.kind == ThingKind::ReachPoint) return 0;
        if (k.objective && k.hostile) return 1;
        if (k.objective && k.kind == ThingKind::Civilian) return capture_ ? 2 : 9;
        return 9;
    };
    const Remembered* best = nullptr;
    uint64_t bestId = 0;
    float bestScore = 1e30f;
    for (const Remembered& k : memory_.all()) {
        const uint64_t kid = k.id;
        const int r = rank(k);
        if (r >= 9) continue;
        if (auto u = unreachable_.find(kid); u != unreachable_.end() && v.gameTime - u->second < 15) continue;
        float score = r * 1000 + Flat(k.position, v.position);
        if (kid == targetId_) score -= 15;  // stick to it unless another is clearly nearer
        if (score < bestScore) {
            bestScore = score;
            best = &k;
            bestId = kid;
        }
    }
    *id = bestId;
    return best;
}

void RobotTactics::Stick(const FieldView& v, PlayerHands& hands, Vec3 worldDir, float amount) {
    worldDir.y = 0;
    if (glm::length(worldDir) < 1e-4f || amount <= 0) {
        hands.Axis("Horizontal", 0);
        hands.Axis("Vertical", 0);
        return;
    }
    const float rel = (YawOf(worldDir) - YawOf(v.cameraForward)) / kDeg;
    hands.Axis("Horizontal", std::sin(rel) * amount);
    hands.Axis("Vertical", std::cos(rel) * amount);
}

bool RobotTactics::WalkTo(World& w, const FieldView& v, PlayerHands& hands, const Vec3& to, float near, float dt) {
    if (Flat(v.position, to) < near) {
        Stick(v, hands, {}, 0);
        return false;
    }
    pathAge_ += dt;
    if (pathAge_ > 0.5f || Flat(pathGoal_, to) > 1.5f || path_.empty()) {
        pathAge_ = 0;
        pathGoal_ = to;
        // Off the mesh (a car on a kerb, a point in the air): the way to the mesh below it.
        WayOver(w, v.position, to, path_);
    }
    while (path_.size() > 1 && Flat(path_.front(), v.position) < 0.7f) path_.erase(path_.begin());
    if (path_.empty()) {
        // No way there: stand rather than walk off the city.
        Stick(v, hands, {}, 0);
        return false;
    }
    Vec3 next = path_.front();
    if (Flat(next, v.position) < 0.3f) next = path_.back();
    // Stuck against something: jump it, then try a side step.
    const float moved = Flat(v.position, lastPos_);
    stuckFor_ = moved < 0.5f * dt ? stuckFor_ + dt : 0;
    sinceJump_ += dt;
    Vec3 dir = next - v.position;
    if (stuckFor_ > 0.6f && sinceJump_ > 1.5f) {
        hands.Press("J");
        sinceJump_ = 0;
        pathAge_ = 1;  // a new path next frame
    }
    if (stuckFor_ > 1.2f) dir = glm::cross(dir, Vec3(0, 1, 0)) * (Uniform() < 0.5f ? 1.f : -1.f);
    Stick(v, hands, dir, 1);
    return true;
}

float RobotTactics::AimAt(const FieldView& v, PlayerHands& hands, const Vec3& point, float dt) {
    const Vec3 d = point - v.cameraPosition;
    const float yawErr = Wrap(YawOf(d) - YawOf(v.cameraForward));
    const float pitchErr = PitchDownOf(d) - PitchDownOf(v.cameraForward);
    const float full = kLookSpeed * std::max(dt, 1e-3f);
    hands.Axis("H1", std::clamp(0.6f * yawErr / full, -1.f, 1.f));
    hands.Axis("V1", std::clamp(-0.6f * pitchErr / full, -1.f, 1.f));
    return std::hypot(yawErr, pitchErr);
}

void RobotTactics::LookAlong(const FieldView& v, PlayerHands& hands, const Vec3& dir, float dt) {
    Vec3 flat{dir.x, 0, dir.z};
    if (glm::length(flat) < 1e-4f) flat = v.cameraForward;
    // A little below the horizon, where people stand.
    const Vec3 at = v.cameraPosition + glm::normalize(Vec3(flat.x, 0, flat.z)) * 20.f + Vec3(0, -2.5f, 0);
    AimAt(v, hands, at, dt);
}

bool RobotTactics::InSight(World& w, const FieldView& v, const SeenThing& t) const {
    if (t.distance < 2) return true;
    // The camera's line and the gun's line (from the robot's chest) must both be clear up to
    // the target's model.
    const float skin = std::max({t.extents.x, t.extents.z, 0.4f}) + 0.5f;
    auto clear = [&](const Vec3& from) {
        auto hit = Linecast(w, from, t.position, LayerMask::kDefault, QueryTriggers::Ignore);
        return !hit || hit->distance > glm::length(t.position - from) - skin || Flat(hit->point, v.position) < 0.8f;
    };
    return clear(v.cameraPosition) && clear(v.position + Vec3(0, 1.4f, 0));
}

// Handed over every frame: hands let go elsewhere (a panel, a new form) take hold again.
void RobotTactics::Fire(PlayerHands& hands, bool on) {
    hands.Hold("Space", on);
    firing_ = on;
}

void RobotTactics::Sprint(PlayerHands& hands, bool on) {
    hands.Hold("LeftControl", on);
    sprinting_ = on;
}

void RobotTactics::Frame(World& w, const FieldView& v, PlayerHands& hands, float dt) {
    Remember(v);
    uint64_t id = 0;
    const Remembered* k = Pick(v, &id);
    if (id != targetId_) {
        targetId_ = id;
        path_.clear();
        hitlessFor_ = repositionLeft_ = 0;
        targetHealth_ = 1;
    }
    sincePunch_ += dt;
    sinceBikeKey_ += dt;

    if (v.form == PlayerForm::Motorbike) {
        Ride(w, v, hands, k, id, dt);
        return;
    }
    if (riding_ && sinceBikeKey_ > 1.5f) {
        // B gave no bike (or X was pressed elsewhere): on foot, and no new try for a while.
        riding_ = false;
        bikeBanUntil_ = v.gameTime + 10;
    }

    // The level's targets appear with the objective: wait for it (or a few seconds) before
    // the first look round.
    if (!v.objective.empty()) started_ = true;
    if (!started_ && v.gameTime > 8) started_ = true;
    if (!started_) {
        status_ = "wait for the objective";
        Fire(hands, false);
        Stick(v, hands, {}, 0);
        hands.Axis("H1", 0);
        hands.Axis("V1", 0);
        lastPos_ = v.position;
        return;
    }
    // A target in sight ends the look round.
    if (scanLeft_ > 0 && k && v.Find(id) && v.Find(id)->onScreen) scanLeft_ = 0;
    if (scanLeft_ > 0) {
        // Looking round: a full turn of the camera, standing.
        scanLeft_ -= dt;
        status_ = "look round";
        Fire(hands, false);
        Sprint(hands, false);
        Stick(v, hands, {}, 0);
        hands.Axis("H1", 0.85f);
        hands.Axis("V1", 0);
        lastPos_ = v.position;
        return;
    }

    if (!k) {
        // Nothing known: walk somewhere new and look round there.
        Fire(hands, false);
        wanderAge_ += dt;
        if (!haveWander_ || wanderAge_ > 12 || Flat(wander_, v.position) < 3) {
            if (haveWander_) scanLeft_ = 3.5f;
            const float a = Uniform() * 6.2831853f, r = 25 + 20 * Uniform();
            const Vec3 guess = v.position + Vec3(std::sin(a) * r, 0, std::cos(a) * r);
            wander_ = GroundPoint(w, guess, 15).value_or(v.position);
            haveWander_ = true;
            wanderAge_ = 0;
            path_.clear();
        }
        status_ = "wander";
        Sprint(hands, true);
        WalkTo(w, v, hands, wander_, 2, dt);
        LookAlong(v, hands, (path_.empty() ? wander_ : path_.front()) - v.position, dt);
        lastPos_ = v.position;
        return;
    }
    haveWander_ = false;

    const SeenThing* seen = v.Find(id);
    const Vec3 at = seen ? seen->position : memory_.Predict(*k, v.gameTime);
    const float dist = glm::length(at - v.position);

    if (!riding_ && (k->kind == ThingKind::ReachPoint || k->hostile) && WantsRide(w, v, *k, at, dt)) {
        // A long way: on the motorbike (the next frame's form).
        status_ = "get on the bike";
        Fire(hands, false);
        Sprint(hands, false);
        Stick(v, hands, {}, 0);
        if (!hands.busy()) {
            hands.Press("B");
            riding_ = true;
            rideToPoints_ = k->kind == ThingKind::ReachPoint;
            sinceBikeKey_ = rideFor_ = slowFor_ = 0;
            ridePath_.clear();
            rideCheckAge_ = 1e9f;
        }
        lastPos_ = v.position;
        return;
    }

    if (k->kind == ThingKind::ReachPoint) {
        status_ = "run to a checkpoint";
        Fire(hands, false);
        Sprint(hands, true);
        WalkTo(w, v, hands, at, 0.3f, dt);
        LookAlong(v, hands, (path_.empty() ? at : path_.front()) - v.position, dt);
    } else if (k->kind == ThingKind::Civilian) {
        Fire(hands, false);
        if (Flat(at, v.position) > 1.3f) {
            status_ = "walk to a witness";
            Sprint(hands, Flat(at, v.position) > 6);
            WalkTo(w, v, hands, at, 1.0f, dt);
            LookAlong(v, hands, (path_.empty() ? at : path_.front()) - v.position, dt);
        } else {
            // Face it by leaning toward it, and punch.
            status_ = "punch a witness";
            Sprint(hands, false);
            Stick(v, hands, at - v.position, 0.25f);
            AimAt(v, hands, at, dt);
            if (sincePunch_ > 0.7f) {
                hands.Press("C");
                sincePunch_ = 0;
            }
        }
    } else {
        const bool sight = seen && seen->onScreen && InSight(w, v, *seen);
        const float off = AimAt(v, hands, at, dt);
        const Vec3 toward = at - v.position, across = glm::cross(Vec3(0, 1, 0), toward);
        const bool still = Flat(v.position, lastPos_) < 0.5f * dt;
        // Cars are big: they can be hit from farther.
        const bool big = seen && std::min(seen->extents.x, seen->extents.z) > 0.8f;
        const float range = big ? kFireRange * 1.5f : kFireRange;
        if (sight && seen && seen->health01 < targetHealth_ - 1e-4f) hitlessFor_ = 0;
        if (seen) targetHealth_ = seen->health01;
        // Hidden and not getting anywhere, or firing without the bar going down: something
        // stands in between.
        if (!sight && still) hitlessFor_ += dt * 2;
        if (sight && firing_) hitlessFor_ += dt;
        if (hitlessFor_ > 2.5f) {
            hitlessFor_ = 0;
            repositionLeft_ = 1.5f;
            side_ = -side_;
        }
        if (repositionLeft_ > 0) {
            // Round whatever is in the way: sideways, nearer when far, back when close.
            repositionLeft_ -= dt;
            status_ = "step round";
            Sprint(hands, false);
            const float in = dist > 6 ? 0.5f : -0.5f;
            Stick(v, hands, glm::normalize(across) * side_ + glm::normalize(toward) * in, 1);
            Fire(hands, sight && off < Tolerance(seen, dist));
        } else if (dist > range || !sight) {
            status_ = sight ? "close in" : "close in (hidden)";
            Fire(hands, false);
            Sprint(hands, dist > 25);
            if (!WalkTo(w, v, hands, at, sight ? 2 : 0.8f, dt) && path_.empty() && !sight) {
                // No way there (it fell off the city, stands on a roof): leave it for a while.
                unreachable_[id] = v.gameTime;
                memory_.Forget(id);
                lastPos_ = v.position;
                return;
            }
            if (dist > range * 1.2f || !seen) LookAlong(v, hands, (path_.empty() ? at : path_.front()) - v.position, dt);
        } else {
            status_ = "fight";
            Sprint(hands, false);
            strafeClock_ += dt;
            if (v.health01 < 0.5f) {
                // Keep moving sideways while hurt: standing still is standing in the guns.
                const float s = std::fmod(strafeClock_, 3.f) < 1.5f ? 1.f : -1.f;
                Stick(v, hands, across * s, 0.6f);
            } else if (dist > 30) {
                WalkTo(w, v, hands, at, 25, dt);
            } else {
                Stick(v, hands, {}, 0);
            }
            Fire(hands, off < Tolerance(seen, dist));
        }
    }
    lastPos_ = v.position;
}

bool RobotTactics::WantsRide(World& w, const FieldView& v, const Remembered& k, const Vec3& at, float dt) {
    if (v.gameTime < bikeBanUntil_) return false;
    const bool point = k.kind == ThingKind::ReachPoint;
    // Checkpoints only while their clock runs; enemies only when far beyond the rifle.
    if (point && v.clock.empty()) return false;
    if (!point && Flat(at, v.position) < kGetOff) return false;
    rideCheckAge_ += dt;
    if (rideCheckAge_ > 0.5f) {
        rideCheckAge_ = 0;
        std::vector<Vec3> way;
        rideWay_ = WayOver(w, v.position, at, way) ? WayLength(v.position, way) : 0;
    }
    return rideWay_ > (point ? kRideToPoint : kRideFar);
}

void RobotTactics::GetOff(const FieldView& v, PlayerHands& hands, float ban) {
    hands.Axis("Vertical", 0);
    hands.Axis("Horizontal", 0);
    if (sinceBikeKey_ < 1 || hands.busy()) return;
    hands.Press("X");
    sinceBikeKey_ = 0;
    riding_ = false;
    bikeBanUntil_ = std::max(bikeBanUntil_, v.gameTime + ban);
}

// On the motorbike: the left stick is the bike's throttle (Vertical) and handlebar
// (Horizontal), relative to the bike, not the camera.
void RobotTactics::Ride(World& w, const FieldView& v, PlayerHands& hands, const Remembered* k, uint64_t id, float dt) {
    Fire(hands, false);
    Sprint(hands, false);
    hands.Axis("H1", 0);
    hands.Axis("V1", 0);
    const float speed = dt > 0 ? Flat(v.position, lastPos_) / dt : 0;
    lastPos_ = v.position;
    rideFor_ += dt;
    // Not ours (a session that starts on it), or the checkpoints are done: get off.
    const bool wanted = k && (rideToPoints_ ? k->kind == ThingKind::ReachPoint : k->hostile);
    if (!riding_ || !wanted) {
        status_ = "get off the bike";
        GetOff(v, hands, 5);
        return;
    }
    const SeenThing* seen = v.Find(id);
    const Vec3 at = seen ? seen->position : memory_.Predict(*k, v.gameTime);
    rideCheckAge_ += dt;
    if (rideCheckAge_ > 0.5f || ridePath_.empty()) {
        rideCheckAge_ = 0;
        WayOver(w, v.position, at, ridePath_);
        rideWay_ = WayLength(v.position, ridePath_);
    }
    // Up against something, or no way at all: on foot, and no bike for a while.
    slowFor_ = rideFor_ > 1.5f && speed < 1.5f ? slowFor_ + dt : 0;
    if (ridePath_.empty() || slowFor_ > 1.5f) {
        status_ = "get off the bike (stuck)";
        GetOff(v, hands, 20);
        return;
    }
    if (!rideToPoints_ && rideWay_ < kGetOff) {
        status_ = "get off the bike (near)";
        GetOff(v, hands, 10);
        return;
    }
    while (ridePath_.size() > 1 && Flat(ridePath_.front(), v.position) < 3) ridePath_.erase(ridePath_.begin());
    const Vec3 next = ridePath_.front();
    const float turn = TurnTowards(v.position, v.yawDegrees, next);
    // Slow for sharp turns (the bike turns fully only above 3 m/s), fast on the straight.
    const float want = std::abs(turn) > 60 ? 5.f : std::abs(turn) > 25 ? 10.f : 18.f;
    status_ = rideToPoints_ ? "ride through the checkpoints" : "ride to the enemy";
    hands.Axis("Horizontal", std::clamp(turn / 25, -1.f, 1.f));
    hands.Axis("Vertical", std::clamp((want - speed) / 3, -1.f, 1.f));
}

}  // namespace ih
