#include "app/autopilot/hover_tactics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/autopilot/player_hands.h"

namespace ih {

namespace {

constexpr float kDeg = 57.29578f;
constexpr float kCruise = 22;       // over the roofs
constexpr float kBombHeight = 9;    // above the target: the bomb's blast reaches 20 m
constexpr float kBombEvery = 2.5f;  // seconds: fall, blast, and a look whether it is down

float Flat(const Vec3& d) { return std::sqrt(d.x * d.x + d.z * d.z); }

float Wrap180(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

bool IsPad(const std::string& icon) { return icon == "pad"; }

// Something to bomb: a gun or machine, or a marked prop (the marker says the level is about
// it). People on foot are not what the bombs are for.
bool Bombable(const Remembered& r) {
    if (IsPad(r.icon) || r.kind == ThingKind::Soldier || r.kind == ThingKind::Civilian) return false;
    return r.hostile || (r.kind == ThingKind::Prop && r.objective);
}

}  // namespace

void HoverTactics::BeginLevel() {
    controls_.Forget();
    memory_.Clear();
    lastForm_ = PlayerForm::None;
    phase_ = Phase::Search;
    target_ = 0;
    lift_ = 0.49f;
    sinceBomb_ = 1e9f;
    lastTime_ = -1;
    descending_ = turning_ = false;
}

const Remembered* HoverTactics::PickTarget(const FieldView& v) {
    if (const Remembered* t = memory_.Find(target_); t && Bombable(*t)) return t;
    const Remembered* best = nullptr;
    float bestDist = 1e30f;
    for (const Remembered& r : memory_.all()) {
        if (!Bombable(r)) continue;
        const float d = Flat(r.position - v.position);
        if (d < bestDist) {
            bestDist = d;
            best = &r;
        }
    }
    target_ = best ? best->id : 0;
    return best;
}

const SeenThing* HoverTactics::Pad(const FieldView& v) const {
    for (const SeenThing& t : v.things)
        if (IsPad(t.icon)) return &t;
    return nullptr;
}

// The right stick lifts along the eagle's up against its weight: the climb rate is steered
// round the stick that balances the weight, learnt as it goes.
void HoverTactics::Climb(const FieldView&, float rate, float dt) {
    const float err = rate - vel_.y;
    lift_ = std::clamp(lift_ + err * 0.02f * dt, 0.2f, 0.9f);
    controls_.Stick("V1", std::clamp(lift_ + err * 0.15f, -1.0f, 1.0f));
}

void HoverTactics::HoldHeight(const FieldView& v, float wanted, float dt) {
    Climb(v, std::clamp((wanted - v.position.y) * 0.8f, -2.5f, 5.0f), dt);
}

// Turns to `at` and flies to it at no more than `speedCap`, stopping within `stopRadius`.
// The eagle pushes only forward, and a turn rolls it and slides it sideways for a second or
// two: near the spot it stops, turns on the spot, waits for the slide to die and goes
// straight in. The left stick gives commands only past its dead zones: all the way or left.
void HoverTactics::FlyOver(const FieldView& v, const Vec3& at, float speedCap, float stopRadius, float dt) {
    const Vec3 to = at - v.position;
    flat_ = Flat(to);
    const float turn = flat_ > 0.5f ? TurnTowards(v.position, v.yawDegrees, at) : 0.0f;
    const float ahead = turn - yawRate_ * 0.6f;  // where the turn will coast to
    Vec3 fwd{v.forward.x, 0, v.forward.z};
    fwd = Flat(fwd) > 1e-3f ? fwd / Flat(fwd) : Vec3(0, 0, 1);
    const float speed = glm::dot(Vec3(vel_.x, 0, vel_.z), fwd);
    const bool near = flat_ < stopRadius + 12;
    float wanted = 0, steer = 0;
    if (flat_ < stopRadius) {
        // There: stop.
    } else if (std::abs(ahead) > (near ? (turning_ ? 4.0f : 10.0f) : 30.0f)) {
        steer = ahead > 0 ? 1.0f : -1.0f;
        if (!near) wanted = speedCap * 0.5f;
    } else if (near && sinceTurn_ < 1.5f) {
        // The roll of the turn still slides it: wait.
    } else {
        wanted = std::clamp((flat_ - stopRadius) * 0.4f + 0.3f, 0.0f, speedCap);
        if (!near && std::abs(ahead) > 6) steer = ahead > 0 ? 1.0f : -1.0f;
    }
    turning_ = steer != 0;
    sinceTurn_ = turning_ ? 0 : sinceTurn_ + dt;
    float stick = 0;
    if (speed < wanted - 0.3f) stick = 1;
    else if (speed > wanted + 0.4f) stick = -1;  // tilts back: the lift brakes it
    controls_.Stick("Horizontal", steer);
    controls_.Stick("Vertical", stick);
}

void HoverTactics::Frame(const FieldView& v, PlayerHands& hands, float dt) {
    if (v.form != lastForm_) {
        controls_.Release(hands);
        controls_.Forget();
        lastForm_ = v.form;
    }
    if (v.form != PlayerForm::HoverEagle) return;
    sinceBomb_ += dt;
    memory_.Update(v);
    const float now = v.gameTime;
    // The body moves on physics steps, not every frame: measured over a few steps.
    if (lastTime_ < 0) {
        lastPos_ = v.position;
        lastYaw_ = v.yawDegrees;
        lastTime_ = now;
    } else if (now - lastTime_ >= 0.06f) {
        const float step = now - lastTime_;
        vel_ = (v.position - lastPos_) / step;
        yawRate_ = Wrap180(v.yawDegrees - lastYaw_) / step;
        lastPos_ = v.position;
        lastYaw_ = v.yawDegrees;
        lastTime_ = now;
    }

    float cruise = kCruise;
    for (const Remembered& r : memory_.all()) cruise = std::max(cruise, r.position.y + kBombHeight);

    if (const Remembered* t = PickTarget(v)) {
        phase_ = Phase::Bomb;
        const bool far = Flat(t->position - v.position) > 12;
        HoldHeight(v, far ? cruise : t->position.y + kBombHeight, dt);
        FlyOver(v, t->position, far ? 6.0f : 3.0f, 4.0f, dt);
        const float speed = Flat(vel_);
        // The blast reaches 20 m: a bomb a few metres off the target is enough.
        if (flat_ < 7 && speed < 3 && sinceBomb_ > kBombEvery && v.position.y > t->position.y + 3) {
            hands.Press("B");
            sinceBomb_ = 0;
            ++bombs_;
        }
    } else if (const SeenThing* pad = Pad(v)) {
        phase_ = Phase::Land;
        FlyOver(v, pad->position, 4.0f, 0.8f, dt);
        const float speed = Flat(vel_);
        const float above = v.position.y - pad->position.y;
        // Down once over it and slow; a drift while going down is steered out, not climbed.
        if (!descending_) descending_ = flat_ < 2.5f && speed < 1;
        else if (flat_ > 4.5f || speed > 2.5f) descending_ = false;
        if (!descending_) {
            HoldHeight(v, flat_ > 15 ? cruise : pad->position.y + 6, dt);
        } else if (above > 0.5f) {
            Climb(v, above > 3 ? -2.0f : -0.8f, dt);  // straight down, slow at the end
        } else {
            controls_.Stick("V1", 0);  // down: rest on the pad
        }
    } else {
        // Nothing in sight: up to the roofs' height and turn round looking.
        phase_ = Phase::Search;
        HoldHeight(v, cruise, dt);
        controls_.Stick("Horizontal", v.position.y > cruise - 4 ? 1.0f : 0.0f);
        controls_.Stick("Vertical", 0);
    }
    controls_.Apply(hands);
}

std::string HoverTactics::Status() const {
    static const char* kPhase[] = {"search", "bomb", "land"};
    char line[200];
    const Remembered* t = memory_.Find(target_);
    std::snprintf(line, sizeof line, "%s target %llu (kind %d) at %.1f m, speed %.1f climb %.1f, lift %.2f, %ld bombs, %zu in mind",
                  kPhase[int(phase_)], static_cast<unsigned long long>(target_), t ? int(t->kind) : -1, flat_, Flat(vel_), vel_.y, lift_,
                  bombs_, memory_.all().size());
    return line;
}

}  // namespace ih
