#pragma once
// The autopilot's eagle. Where a level needs it (the objective speaks of ships, trucks, mechs
// or anti-aircraft guns, such targets are in sight, or a target stands where the robot can't
// walk) it transforms, climbs and looks round for targets, flies to a spot outside the
// target's gun range but inside the rockets' reach, stops there (at throttle 0 the eagle
// hangs in the air), aims with the stick and fires rockets and guns together, and flies on to
// the next one. It reads only the field view and acts only through the hands.
#include <cstdint>
#include <string>
#include <vector>

#include "app/autopilot/field_view.h"
#include "app/autopilot/target_memory.h"

namespace ih {

class PlayerHands;
class World;

// The sticks and keys the tactics want held this frame, handed to the hands every frame.
class FlightControls {
public:
    void Key(const char* key, bool down);
    void Stick(const char* axis, float value);
    void Apply(PlayerHands& hands);
    void Release(PlayerHands& hands);  // every key this holds up, every stick centred
    void Forget() { keys_.clear(), axes_.clear(); }  // the hands were released elsewhere

private:
    struct KeyState { std::string key; bool want = false; };
    struct AxisState { std::string axis; float want = 0; };
    std::vector<KeyState> keys_;
    std::vector<AxisState> axes_;
};

class EagleTactics {
public:
    explicit EagleTactics(World& w) : world_(w) {}

    void BeginLevel();
    // The level needs the eagle. Once it has (this level), it keeps needing it: the convoy's
    // road is empty between two waves.
    bool Wants(const FieldView& v) const;
    void Frame(const FieldView& v, PlayerHands& hands, float dt);
    // Brings the eagle down and turns it back into the robot; true once the robot is in play.
    bool ToRobot(const FieldView& v, PlayerHands& hands, float dt);

    // Gun reach of a kind of target (metres; 0: it does not fire at the eagle).
    static float Threat(ThingKind k);
    // Whether an objective text speaks of targets for the eagle.
    static bool AirObjective(const std::string& text);

    long shotFrames() const { return shotFrames_; }
    // One line on what it is doing, for a trace or a failing test.
    std::string Status() const;

private:
    enum class Phase { Climb, Scan, Explore, Reposition, Hold };

    const Remembered* PickTarget(const FieldView& v);
    bool Unreachable(const FieldView& v, const SeenThing& t) const;
    int Exposure(const Vec3& p, float margin, float now) const;
    Vec3 StandOff(const Remembered& target, const Vec3& at, const Vec3& from, float now) const;
    bool GoodSpot(const Remembered& t, const Vec3& at, const Vec3& p, float margin, float now) const;
    Vec3 Lead(const FieldView& v, const Remembered& t) const;
    void Search(const FieldView& v, float dt);
    void Fly(const FieldView& v, const Remembered& t, const Vec3& at);
    void Aim(const FieldView& v, const Remembered& t, bool fire);
    void Steer(const FieldView& v, float turnDegrees, float pitchDownWanted, float yawGain, bool holdPitch);
    void Throttle(bool up, bool boost);
    void Press(PlayerHands& hands, const char* key);

    World& world_;
    FlightControls controls_;
    TargetMemory memory_;
    mutable bool wanted_ = false;
    mutable std::vector<std::pair<uint64_t, bool>> reach_;  // target id → the robot can walk there
    PlayerForm lastForm_ = PlayerForm::None;
    Phase phase_ = Phase::Climb;
    uint64_t target_ = 0;
    Vec3 spot_{0};
    float spotAge_ = 1e9f;
    float badFor_ = 0;            // seconds the hold spot has been bad
    float firingFor_ = 0;         // seconds fired at this target
    float spotShift_ = 0;         // degrees round the target to look for a spot from
    float noPrimaryFor_ = 0;      // seconds without a ship, gun, truck, mech or anti-aircraft model
    mutable bool forUnreachable_ = false;  // wanted for a target out of the robot's reach
    bool sawPrimary_ = false;     // a ship, gun, truck or mech has been in mind this level
    bool mustMove_ = false;       // trying another side: only the new spot will do
    float transformWait_ = 1e9f;  // seconds since the last transform press
    float scanned_ = 0;           // degrees turned in this scan
    float lastYaw_ = 0;
    bool haveOrigin_ = false;
    Vec3 origin_{0};              // where the eagle took off: the search spirals out from here
    bool haveHome_ = false;
    Vec3 home_{0};                // where it was when asked down: it comes down near here
    int leg_ = 0;                 // the search spiral's leg
    Vec3 lastPos_{0}, vel_{0};
    float lastTime_ = -1;
    long shotFrames_ = 0;
};

}  // namespace ih
