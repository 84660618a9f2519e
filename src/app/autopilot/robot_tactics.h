#pragma once
// The robot on foot: small tactics picked each frame from what the player sees. Checkpoints
// are run through, witnesses punched, enemies fought (walk the navigation mesh until in range
// and in sight, put them in the crosshair with the right stick, fire), and with nothing in
// view the robot looks round and walks to where it last saw something. The left stick walks
// relative to the camera, as the robot's controls do. A long way on the ground (the clocked
// checkpoints, an enemy far along the mesh) is ridden on the motorbike: B, throttle and steer
// with the left stick, X to get off.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/autopilot/field_view.h"
#include "app/autopilot/target_memory.h"
#include "engine/core/math.h"

namespace ih {

class World;
class PlayerHands;

class RobotTactics {
public:
    explicit RobotTactics(uint64_t seed);

    void Begin();  // a new level: forget everything seen
    void Frame(World& w, const FieldView& v, PlayerHands& hands, float dt);

    // What it is doing, for progress lines and test failures.
    const std::string& status() const { return status_; }

    static constexpr float kFireRange = 60;   // the rifle reaches 100 m; nearer is surer
    static constexpr float kLookSpeed = 120;  // degrees a second the camera turns at full tilt
    // The motorbike: ridden to an enemy farther than kRideFar along the mesh and left kGetOff
    // short of it; ridden through clocked checkpoints farther than kRideToPoint.
    static constexpr float kRideFar = 80, kGetOff = 45, kRideToPoint = 8;

    bool riding() const { return riding_; }

private:
    void Remember(const FieldView& v);
    const Remembered* Pick(const FieldView& v, uint64_t* id);
    // Left stick toward `to` along the mesh; false once there (within `near`).
    bool WalkTo(World& w, const FieldView& v, PlayerHands& hands, const Vec3& to, float near, float dt);
    // Right stick toward a world point; returns the angle still off, in degrees.
    float AimAt(const FieldView& v, PlayerHands& hands, const Vec3& point, float dt);
    void LookAlong(const FieldView& v, PlayerHands& hands, const Vec3& dir, float dt);
    bool InSight(World& w, const FieldView& v, const SeenThing& t) const;
    void Stick(const FieldView& v, PlayerHands& hands, Vec3 worldDir, float amount);
    void Fire(PlayerHands& hands, bool on);
    void Sprint(PlayerHands& hands, bool on);
    // The motorbike: whether the way to `at` is worth riding, and one frame on it.
    bool WantsRide(World& w, const FieldView& v, const Remembered& k, const Vec3& at, float dt);
    void Ride(World& w, const FieldView& v, PlayerHands& hands, const Remembered* k, uint64_t id, float dt);
    void GetOff(const FieldView& v, PlayerHands& hands, float ban);

    uint64_t seed_;
    bool capture_ = false;
    bool started_ = false;  // the objective has shown  // the objective asked for captures: civilians are the targets
    uint64_t rng_;
    TargetMemory memory_;
    std::map<uint64_t, float> unreachable_;  // id → when no way there was found
    uint64_t targetId_ = 0;
    std::vector<Vec3> path_;
    Vec3 pathGoal_{1e9f};
    float pathAge_ = 0;
    Vec3 lastPos_{0};
    float stuckFor_ = 0, sinceJump_ = 0, sincePunch_ = 0;
    float scanLeft_ = 0, wanderAge_ = 0;
    Vec3 wander_{0};
    bool haveWander_ = false;
    float strafeClock_ = 0;
    // Shots that don't lower the target's bar hit something in between: move and try again.
    float hitlessFor_ = 0, targetHealth_ = 1, repositionLeft_ = 0, side_ = 1;
    bool firing_ = false, sprinting_ = false;
    // The motorbike: riding_ from the B press until X; no new ride before bikeBanUntil_.
    bool riding_ = false, rideToPoints_ = false;
    float bikeBanUntil_ = 0, sinceBikeKey_ = 1e9f, rideCheckAge_ = 1e9f, rideFor_ = 0, slowFor_ = 0;
    float rideWay_ = 0;  // the last measured length of the way to the target
    std::vector<Vec3> ridePath_;
    std::string status_;

    float Uniform();
};

}  // namespace ih
