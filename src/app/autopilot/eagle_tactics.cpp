#include "app/autopilot/eagle_tactics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/autopilot/player_hands.h"
#include "engine/nav/nav_mesh.h"

namespace ih {

namespace {

constexpr float kDeg = 57.29578f;
// The launcher's numbers (the eagle's `Rockets` and `Guns`): speed and reach.
constexpr float kRocketSpeed = 90, kRocketReach = 205, kGunReach = 200;
constexpr float kShotRange = 140;    // models show up to 160 m away: shoot at what stays in sight
constexpr float kMaxAimPitch = 27;   // the eagle pitches 30 degrees at most
constexpr float kMinShotHeight = 22; // above the city's roofs
constexpr float kDrag = 1.2f;        // the eagle's body: speed decays as exp(-1.2 t)

float Wrap180(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

float YawOf(const Vec3& d) {
    const float y = std::atan2(d.x, d.z) * kDeg;
    return y < 0 ? y + 360 : y;
}

float Flat(const Vec3& d) { return std::sqrt(d.x * d.x + d.z * d.z); }

// Degrees below the horizon (negative: above).
float PitchDown(const Vec3& forward) { return std::asin(std::clamp(-forward.y, -1.0f, 1.0f)) * kDeg; }

bool Primary(ThingKind k) {
    return k == ThingKind::Ship || k == ThingKind::Gun || k == ThingKind::Truck || k == ThingKind::Mech ||
           k == ThingKind::AntiAir;
}

// Half the size a shot must land within, by the models' boxes.
float Radius(ThingKind k) {
    switch (k) {
    case ThingKind::Ship: return 3.5f;
    case ThingKind::Gun:
    case ThingKind::AntiAir: return 1.3f;
    case ThingKind::Truck: return 1.1f;
    case ThingKind::Mech: return 1.1f;
    case ThingKind::Soldier: return 0.4f;
    default: return 0.8f;
    }
}

}  // namespace

// ---- controls ------------------------------------------------------------------------------

void FlightControls::Key(const char* key, bool down) {
    for (KeyState& k : keys_)
        if (k.key == key) {
            k.want = down;
            return;
        }
    keys_.push_back({key, down});
}

void FlightControls::Stick(const char* axis, float value) {
    for (AxisState& a : axes_)
        if (a.axis == axis) {
            a.want = value;
            return;
        }
    axes_.push_back({axis, value});
}

// Every frame, not only on a change: the hands may have been let go meanwhile (a panel came up
// and the menu pilot released everything).
void FlightControls::Apply(PlayerHands& hands) {
    for (KeyState& k : keys_) hands.Hold(k.key, k.want);
    for (AxisState& a : axes_) hands.Axis(a.axis, a.want);
}

void FlightControls::Release(PlayerHands& hands) {
    for (KeyState& k : keys_) k.want = false;
    for (AxisState& a : axes_) a.want = 0;
    Apply(hands);
}

// ---- what the eagle is for -----------------------------------------------------------------

float EagleTactics::Threat(ThingKind k) {
    switch (k) {
    case ThingKind::Ship: return 55;    // turrets 50
    case ThingKind::Gun: return 42;     // shore guns 40
    case ThingKind::Truck: return 88;   // truck guns 85
    case ThingKind::Mech: return 50;    // the stationary canon 48
    case ThingKind::Soldier: return 32; // rifles 30
    default: return 0;                  // anti-aircraft models fire nothing
    }
}

bool EagleTactics::AirObjective(const std::string& text) {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"ship", "fleet", "truck", "convoy", "mech", "anti-aircraft"})
        if (t.find(word) != std::string::npos) return true;
    return false;
}

int EagleTactics::Exposure(const Vec3& p, float margin, float now) const {
    int n = 0;
    for (const Remembered& r : memory_.all()) {
        const float reach = r.hostile ? Threat(r.kind) : 0;
        if (reach > 0 && glm::length(p - memory_.Predict(r, now)) < reach + margin) ++n;
    }
    return n;
}

Vec3 EagleTactics::StandOff(const Remembered& target, const Vec3& c, const Vec3& from, float now) const {
    const Vec3 away = from - c;
    const float b0 = (Flat(away) > 1e-3f ? std::atan2(away.x, away.z) : 0.0f) + spotShift_ / kDeg;
    Vec3 best = c + Vec3(0, kMinShotHeight, 0);
    int bestExposure = 1 << 30;
    for (float grow : {1.0f, 1.35f, 1.7f}) {
        float r = std::max(Threat(target.kind) + 22, 45.0f) * grow;
        const float h = std::max(kMinShotHeight, c.y + r * std::tan(17 / kDeg));
        r = std::max(r, (h - c.y) / std::tan((kMaxAimPitch - 2) / kDeg));
        r = std::min(r, kShotRange - 15);
        for (int k = 0; k < 24; ++k) {
            const float step = float((k + 1) / 2) * 15 * (k % 2 ? 1.0f : -1.0f);
            const float b = b0 + step / kDeg;
            const Vec3 p{c.x + r * std::sin(b), h, c.z + r * std::cos(b)};
            const int e = Exposure(p, 8, now);
            if (e == 0) return p;
            if (e < bestExposure) {
                bestExposure = e;
                best = p;
            }
        }
    }
    return best;
}

bool EagleTactics::GoodSpot(const Remembered& t, const Vec3& at, const Vec3& p, float margin, float now) const {
    const Vec3 d = at - p;
    const float dist = glm::length(d);
    if (dist > kShotRange - margin || dist < Threat(t.kind) + 4 + margin) return false;
    const float down = std::atan2(-d.y, Flat(d)) * kDeg;
    if (down > kMaxAimPitch - margin * 0.2f || down < -kMaxAimPitch) return false;
    if (p.y < kMinShotHeight - 6) return false;
    return Exposure(p, 2 + margin, now) == 0;
}

bool EagleTactics::Unreachable(const FieldView& v, const SeenThing& t) const {
    for (const auto& [id, reachable] : reach_)
        if (id == t.id) return !reachable;
    if (v.form != PlayerForm::Robot) return false;  // walked from where the robot stands
    std::vector<Vec3> corners;
    bool reachable = true;
    if (FindWay(world_, v.position, t.position, corners)) {
        const Vec3 end = corners.back() - t.position;
        reachable = Flat(end) < 3 && std::abs(end.y) < 3;
    }
    reach_.emplace_back(t.id, reachable);
    return !reachable;
}

void EagleTactics::BeginLevel() {
    controls_.Forget();
    memory_.Clear();
    wanted_ = false;
    reach_.clear();
    lastForm_ = PlayerForm::None;
    phase_ = Phase::Climb;
    target_ = 0;
    spotAge_ = 1e9f;
    badFor_ = noPrimaryFor_ = firingFor_ = spotShift_ = 0;
    forUnreachable_ = sawPrimary_ = mustMove_ = false;
    transformWait_ = 1e9f;
    scanned_ = 0;
    haveOrigin_ = haveHome_ = false;
    leg_ = 0;
    lastTime_ = -1;
}

bool EagleTactics::Wants(const FieldView& v) const {
    if (v.form == PlayerForm::HoverEagle) return false;  // the hover eagle's level has its own tactics
    if (wanted_) return true;
    if (AirObjective(v.objective)) return wanted_ = true;
    int looked = 0;
    for (const SeenThing& t : v.things) {
        if (!t.hostile) continue;
        if (Primary(t.kind)) return wanted_ = true;
        // A few path queries a frame at most: each target is asked about once a level.
        if (looked++ < 3 && Unreachable(v, t)) return wanted_ = forUnreachable_ = true;
    }
    return false;
}

// ---- choosing ---------------------------------------------------------------------------------

const Remembered* EagleTactics::PickTarget(const FieldView& v) {
    if (const Remembered* t = memory_.Find(target_); t && t->hostile) return t;
    const float now = v.gameTime;
    const Remembered* best = nullptr;
    float bestDist = 1e30f;
    // Soldiers and the like only when the eagle came for a target out of the robot's reach:
    // otherwise the city's gunmen would draw it off the level's targets.
    const bool any = forUnreachable_;
    for (const Remembered& r : memory_.all()) {
        if (!r.hostile || !(Primary(r.kind) || any)) continue;
        const float d = glm::length(memory_.Predict(r, now) - v.position);
        if (d < bestDist) {
            bestDist = d;
            best = &r;
        }
    }
    if (best) {
        target_ = best->id;
        badFor_ = firingFor_ = spotShift_ = 0;
        mustMove_ = false;
        phase_ = GoodSpot(*best, memory_.Predict(*best, now), v.position, 0, now) ? Phase::Hold : Phase::Reposition;
        spotAge_ = 1e9f;
    }
    return best;
}

// Where the rocket meets the target if it keeps its course.
Vec3 EagleTactics::Lead(const FieldView& v, const Remembered& t) const {
    const Vec3 base = memory_.Predict(t, v.gameTime);
    Vec3 at = base;
    for (int i = 0; i < 3; ++i) at = base + t.velocity * (glm::length(at - v.position) / kRocketSpeed);
    return at;
}

// ---- flying ----------------------------------------------------------------------------------

void EagleTactics::Throttle(bool up, bool boost) {
    controls_.Key("R", up);
    controls_.Key("F", !up);
    controls_.Key("LeftShift", up && boost);
}

void EagleTactics::Steer(const FieldView& v, float turn, float pitchDownWanted, float yawGain, bool holdPitch) {
    float h = std::clamp(turn * yawGain, -1.0f, 1.0f);
    if (std::abs(h) < 0.004f) h = 0;
    const float err = pitchDownWanted - PitchDown(v.forward);
    // 60 degrees a second at full stick; stick -1 pitches the nose down.
    float s = std::clamp(-err / 9, -1.0f, 1.0f);
    if (holdPitch) {
        // Both sticks at rest level the eagle out; a touch on the stick holds the angle.
        if (std::abs(s) < 1e-4f && std::abs(pitchDownWanted) > 0.3f) s = err >= 0 ? -1e-4f : 1e-4f;
    } else if (std::abs(s) < 0.01f) {
        s = 0;
    }
    controls_.Stick("Horizontal", h);
    controls_.Stick("Vertical", s);
}

void EagleTactics::Aim(const FieldView& v, const Remembered& t, bool fire) {
    const Vec3 at = Lead(v, t);
    const Vec3 d = at - (v.position - Vec3(0, 0.4f, 0));  // the rockets leave under the body
    const float dist = glm::length(d);
    const float turn = Wrap180(YawOf(d) - v.yawDegrees);
    const float down = std::clamp(std::atan2(-d.y, Flat(d)) * kDeg, -29.5f, 29.5f);
    Steer(v, turn, down, 1.0f / 12, true);
    const float off =
        dist > 1e-3f ? std::acos(std::clamp(glm::dot(glm::normalize(d), v.forward), -1.0f, 1.0f)) * kDeg : 180;
    const float tolerance = std::max(0.25f, std::atan(Radius(t.kind) / std::max(dist, 1.0f)) * kDeg * 0.8f);
    // Only at what is in sight: a remembered place may be empty by now.
    const bool shoot = fire && t.seenNow && off < tolerance && dist < kRocketReach;
    controls_.Key("Space", shoot);
    controls_.Key("G", shoot && dist < kGunReach);
    if (shoot) ++shotFrames_;
}

void EagleTactics::Fly(const FieldView& v, const Remembered& t, const Vec3& at) {
    const Vec3 to = spot_ - v.position;
    const float flat = Flat(to);
    const float speed = Flat(vel_);
    const float turn = TurnTowards(v.position, v.yawDegrees, spot_);
    const float dy = spot_.y - v.position.y;
    if (flat < speed / kDrag + 3) {
        if (std::abs(dy) > 4) {
            // Over the spot but too low or high: the eagle climbs only as it flies, in circles.
            Throttle(true, false);
            controls_.Key("Space", false);
            controls_.Key("G", false);
            Steer(v, 10.5f, dy > 0 ? -25.0f : 25.0f, 1.0f / 30, false);
            return;
        }
        // Gliding to a stop: turn to the target on the way.
        Throttle(false, false);
        Aim(v, t, GoodSpot(t, at, v.position, 0, v.gameTime));
        return;
    }
    const bool turnOnTheSpot = flat < 25 && std::abs(turn) > 75;
    Throttle(!turnOnTheSpot, flat > 90 && std::abs(turn) < 12);
    controls_.Key("Space", false);
    controls_.Key("G", false);
    // Steep enough to reach the spot's height before the spot.
    const float slope = std::atan2(std::abs(dy), std::max(flat - 10, 1.0f)) * kDeg * 1.4f;
    const float climb = std::clamp(std::copysign(std::max(std::abs(dy) * 1.5f, slope), dy), -28.0f, 28.0f);
    Steer(v, turn, -climb, 1.0f / 30, false);
}

// No target in mind: climb, look all round, then fly a widening square and look again at each
// corner.
void EagleTactics::Search(const FieldView& v, float) {
    controls_.Key("Space", false);
    controls_.Key("G", false);
    if (v.position.y < kMinShotHeight - 2) {
        phase_ = Phase::Climb;
        Throttle(true, false);
        Steer(v, 10.5f, -25, 1.0f / 30, false);  // a wide climbing circle
        return;
    }
    // The level's targets were here a moment ago (the convoy's next wave): look round on the
    // spot for a while before searching farther.
    if (sawPrimary_ && noPrimaryFor_ < 20 && scanned_ >= 380) scanned_ = 0;
    if (scanned_ < 380) {
        phase_ = Phase::Scan;
        Throttle(false, false);
        Steer(v, 30, 0, 1.0f / 30, false);
        return;
    }
    phase_ = Phase::Explore;
    static constexpr float kDir[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    Vec3 corner = origin_;
    for (int k = 0; k <= leg_; ++k) {
        const float len = float(k / 2 + 1) * 90;
        corner += Vec3(kDir[k % 4][0], 0, kDir[k % 4][1]) * len;
    }
    corner.y = 35;
    if (Flat(corner - v.position) < 15) {
        ++leg_;
        scanned_ = 0;
    }
    const float turn = TurnTowards(v.position, v.yawDegrees, corner);
    Throttle(true, std::abs(turn) < 12);
    const float climb = std::clamp((corner.y - v.position.y) * 1.5f, -28.0f, 28.0f);
    Steer(v, turn, -climb, 1.0f / 30, false);
}

void EagleTactics::Press(PlayerHands& hands, const char* key) {
    // The transformation video stops the game for a moment: one press, then wait for it.
    if (transformWait_ < 4) return;
    transformWait_ = 0;
    hands.Press(key);
}

void EagleTactics::Frame(const FieldView& v, PlayerHands& hands, float dt) {
    if (v.form != lastForm_) {
        // A new form has new controls; whatever was held is let go.
        controls_.Release(hands);
        controls_.Forget();
        lastForm_ = v.form;
    }
    transformWait_ += dt;
    spotAge_ += dt;
    memory_.Update(v);
    const float now = v.gameTime;
    // The body moves on physics steps, not every frame: its speed is measured over a few.
    if (lastTime_ >= 0 && now - lastTime_ >= 0.06f) vel_ = (v.position - lastPos_) / (now - lastTime_);
    if (lastTime_ < 0 || now - lastTime_ >= 0.06f) {
        lastPos_ = v.position;
        lastTime_ = now;
    }
    scanned_ += std::abs(Wrap180(v.yawDegrees - lastYaw_));
    lastYaw_ = v.yawDegrees;
    if (v.form != PlayerForm::Eagle) {
        if (v.form == PlayerForm::Robot) Press(hands, "T");
        // Off a bike first: the exit leads back to the robot or the eagle.
        else if (v.form == PlayerForm::Motorbike || v.form == PlayerForm::FlyingBike) Press(hands, "X");
        return;
    }
    if (!haveOrigin_) {
        origin_ = v.position;
        haveOrigin_ = true;
    }
    bool primary = false;
    for (const Remembered& r : memory_.all()) primary = primary || (r.hostile && Primary(r.kind));
    noPrimaryFor_ = primary ? 0 : noPrimaryFor_ + dt;
    sawPrimary_ = sawPrimary_ || primary;

    const Remembered* t = PickTarget(v);
    if (!t) {
        if (phase_ == Phase::Hold || phase_ == Phase::Reposition) scanned_ = 0;  // look round again
        Search(v, dt);
        controls_.Apply(hands);
        return;
    }
    const Vec3 at = memory_.Predict(*t, now);
    if (phase_ == Phase::Hold) {
        badFor_ = GoodSpot(*t, at, v.position, 0, now) ? 0 : badFor_ + dt;
        if (badFor_ > 0.7f) {
            phase_ = Phase::Reposition;
            spotAge_ = 1e9f;
        }
    } else if (phase_ != Phase::Reposition) {
        phase_ = Phase::Reposition;
        spotAge_ = 1e9f;
    }
    if (phase_ == Phase::Reposition) {
        if (spotAge_ > 1.5f) {
            spot_ = StandOff(*t, at, v.position, now);
            spotAge_ = 0;
        }
        const Vec3 to = spot_ - v.position;
        const bool there = Flat(to) < 8 && std::abs(to.y) < 5;
        if (there || (!mustMove_ && GoodSpot(*t, at, v.position, 6, now) && Flat(vel_) < 6)) {
            phase_ = Phase::Hold;
            badFor_ = 0;
            mustMove_ = false;
        }
    }
    if (phase_ == Phase::Hold) {
        Throttle(false, false);
        const long before = shotFrames_;
        Aim(v, *t, true);
        // Firing long at one target that stands: the shots hit something in between. Another
        // side of it.
        firingFor_ += shotFrames_ > before ? dt : 0;
        if (firingFor_ > 12) {
            firingFor_ = 0;
            spotShift_ += 100;
            mustMove_ = true;
            phase_ = Phase::Reposition;
            spotAge_ = 1e9f;
        }
    } else {
        Fly(v, *t, at);
    }
    controls_.Apply(hands);
}

bool EagleTactics::ToRobot(const FieldView& v, PlayerHands& hands, float dt) {
    transformWait_ += dt;
    if (v.form == PlayerForm::Robot) {
        controls_.Release(hands);
        return true;
    }
    if (v.form != PlayerForm::Eagle) return false;
    if (!haveHome_) {
        home_ = v.position;
        haveHome_ = true;
    }
    const float now = v.gameTime;
    if (lastTime_ >= 0 && now - lastTime_ >= 0.06f) vel_ = (v.position - lastPos_) / (now - lastTime_);
    if (lastTime_ < 0 || now - lastTime_ >= 0.06f) {
        lastPos_ = v.position;
        lastTime_ = now;
    }
    controls_.Key("Space", false);
    controls_.Key("G", false);
    // The robot falls from where the eagle was: down to the lowest flight height circling where
    // it was asked down, over ground the map shows walkable (the navigation mesh), then slow
    // and change.
    const Vec3 below{v.position.x, 0, v.position.z};
    const auto ground = NavMesh::SamplePosition(world_, below, 2);
    const bool walkable = ground && Flat(*ground - below) < 1.5f;
    const bool high = v.position.y > 10;
    const float turn = Flat(home_ - v.position) > 6 ? TurnTowards(v.position, v.yawDegrees, home_) : 45.0f;
    if (high) {
        Throttle(true, false);
        Steer(v, turn, 28, 1.0f / 30, false);
    } else if (!walkable) {
        Throttle(true, false);
        Steer(v, turn, 0, 1.0f / 30, false);
    } else {
        Throttle(false, false);
        Steer(v, 0, 0, 0, false);
    }
    controls_.Apply(hands);
    if (!high && walkable && Flat(vel_) < 3) Press(hands, "T");
    return false;
}

std::string EagleTactics::Status() const {
    static const char* kPhase[] = {"climb", "scan", "explore", "reposition", "hold"};
    char line[240];
    const Remembered* t = memory_.Find(target_);
    const Vec3 at = t ? t->position : Vec3(0);
    std::snprintf(line, sizeof line,
                  "%s target %llu (kind %d at %.0f %.0f %.0f%s) spot (%.0f %.0f %.0f) speed %.1f, %zu in mind, %ld firing",
                  kPhase[int(phase_)], static_cast<unsigned long long>(target_), t ? int(t->kind) : -1, at.x, at.y,
                  at.z, t && t->seenNow ? " seen" : "", spot_.x, spot_.y, spot_.z, glm::length(vel_),
                  memory_.all().size(), shotFrames_);
    return line;
}

}  // namespace ih
